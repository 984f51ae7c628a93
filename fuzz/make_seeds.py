#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets that are made from the repository's own material:
HTTP answers of the shapes the client meets, SAT answers carrying the sample CF-e, the fiscal
samples and print fixtures as XML, and session store files under the fuzz target's test key.
With --sandbox PORT it also writes the seeds taken from a sandbox serving its demo data on
that port (brisqa-sandbox --port PORT --db <scratch file> --reset): the requests the client
sends (the token as "@TOKEN@"), the service's JSON answers as record seeds, and a few of its
HTTP answers as they came. The ESC/POS seeds come from the layouts (README.md, "Fuzzing").
"""
import base64
import json
import os
import re
import socket
import struct
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURES = os.path.join(ROOT, "tests", "fixtures")


def folder(target):
    path = os.path.join(HERE, "corpus", target)
    os.makedirs(path, exist_ok=True)
    return path


def write(target, name, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder(target), name), "wb") as f:
        f.write(data)


def fixture(path):
    with open(os.path.join(FIXTURES, path), "rb") as f:
        return f.read()


def compact(xml):
    """A document without its signature and the white space between elements: a third of the
    size, read the same by the readers (which ignore both), so the fuzzing runs faster."""
    xml = re.sub(rb"<Signature.*?</Signature>", b"", xml, flags=re.S)
    return re.sub(rb">\s+<", b"><", xml).strip()


# HTTP answers: what the service, the postcode service and the update feed send.
json_body = b'{"content":[{"id":1,"name":"Escova","price":"45.00"}]}'
refusal = '{"messages":["Valor inválido"],"message":"Valor inválido","error":"Valor inválido"}'.encode()
answers = {
    "length": b"HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: %d\r\n\r\n%s"
    % (len(json_body), json_body),
    "chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;a=b\r\nhello\r\nA ; c\r\n, world!!!\r\n"
    b"0;end\r\nX-Sum: 1\r\nX-Other: 2\r\n\r\n",
    "chunked-over-length": b"HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: identity, chunked\r\n\r\n"
    b"2\r\nok\r\n0\r\n\r\n",
    "until-close": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end",
    "continue": b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok",
    "no-content": b"HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n",
    "redirect": b"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n",
    "http10": b"HTTP/1.0 500\r\nContent-Length: 1\r\n\r\n!",
    "bare-lf": b"HTTP/1.1 200 OK\nContent-Length: 2\n\nok",
    "refusal": b"HTTP/1.1 422 Unprocessable Entity\r\nContent-Type: application/json; charset=utf-8\r\n"
    b"Content-Length: %d\r\n\r\n%s" % (len(refusal), refusal),
    "latin1": b"HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=ISO-8859-1\r\nContent-Length: 24\r\n\r\n"
    b'{"logradouro":"Pra\xe7a S\xe9"}',
    "two-lengths": b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2, 2\r\n\r\nok",
    "gzip": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nok",
    "switching": b"HTTP/1.1 101 Switching Protocols\r\n\r\n",
    "cut-chunk": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhel",
}
for name, data in answers.items():
    write("fuzz_http_answer", name, data)

# SAT answers: a sale issued (the sample CF-e in base 64), refusals, a cancellation.
cfe = base64.b64encode(compact(fixture("fiscal/cfe-autorizado.xml"))).decode()
canc = base64.b64encode(compact(fixture("fiscal/cfecanc-autorizado.xml"))).decode()
key = "CFe35150808723218000186599000040190000241114257"
qr = "Q5DLkpdRijIRGY6YSSNsTWK1TztHL1vD0V1Jc4spo/CEUqICEb9SFy82ym8EhBRZjbh3btsZhF+sjHqEMR159i4agru9x6KsepK/q0E2e5xlU5cv3m1woYfgHyOkWDNcSdMsS6bBh2Bpq6s89yJ9Q6qh/J8YHi306ce9Tqb/drKvN2XdE5noRSS32TAWuaQEVd7u+TrvXlOQsE3fHR1D5f1saUwQLPSdIv01NF6Ny7jZwjCwv1uNDgGZONJdlTJ6p0ccqnZvuE70aHOI09elpjEO6Cd+orI7XHHrFCwhFhAcbalc+ZfO5b/+vkyAHS6CYVFCDtYR9Hi5qgdk31v23w=="
sat = {
    "sale": f"000123|06000|0000|Emitido com sucesso + conteúdo notas.|||{cfe}|20150828102233|{key}|2.00|11111111111|{qr}",
    "sale-short-field": f"000124|06000|0000|Emitido com sucesso.|||{cfe[:120]}|20150828102233|{key}",
    "activation": "12345|06001|0000|Código de ativação inválido.",
    "validation": "000125|06010|1999|Erro de validação do conteúdo.||Rejeição: CNPJ do emitente inválido",
    "busy": "000126|06098|0000|SAT em processamento. Tente novamente.",
    "cancel": f"000127|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.|||{canc}|20150828103000|{key}|2.00|11111111111|{qr}",
    "cancel-refused": "000128|07007|0000|Cupom já foi cancelado.",
    "extra-fields": "1|2|3|4|5|6|7|8|9|10|11|12|13|14",
}
for name, text in sat.items():
    write("fuzz_sat_answer", name, text)

# XML read into maps, and the fiscal documents the print layouts read.
fiscal = ["cfe-autorizado.xml", "cfe-sat-pagamentos.xml", "cfe-sat-cancelado.xml", "cfecanc.xml",
          "nfce112_2.xml", "nfce_com_qrcode.xml", "cfe.xml"]
for name in fiscal:
    write("fuzz_xml_map", name, compact(fixture("fiscal/" + name)))
write("fuzz_xml_map", "cfe-signed.xml", fixture("fiscal/cfe-autorizado.xml"))
for name in ["receipt.xml", "cfe-extract.xml"]:
    write("fuzz_xml_map", name, fixture("printing/" + name))
write("fuzz_xml_map", "latin1-declared.xml",
      b'<?xml version="1.0" encoding="ISO-8859-1"?><a x="1"><b>Pra\xe7a</b><b/><c><d>1</d></c></a>')
for name in ["cfe-autorizado.xml", "cfe-sat-pagamentos.xml", "cfe-sat-0.08.xml", "nfce_com_qrcode.xml"]:
    write("fuzz_fiscal_document", name, compact(fixture("fiscal/" + name)))
write("fuzz_fiscal_document", "cfe-extract.xml", fixture("printing/cfe-extract.xml"))


# Session store files under the fuzz target's key (0x5a x 32): first byte 0, the whole file;
# first byte 1, the CBOR payload alone.
def cbor_head(major, n):
    if n < 24:
        return bytes([major << 5 | n])
    for size, code, fmt in ((1, 24, ">B"), (2, 25, ">H"), (4, 26, ">I"), (8, 27, ">Q")):
        if n < 1 << (8 * size):
            return bytes([major << 5 | code]) + struct.pack(fmt, n)
    raise ValueError(n)


def cbor(value):
    if value is None:
        return b"\xf6"
    if value is True:
        return b"\xf5"
    if value is False:
        return b"\xf4"
    if isinstance(value, int):
        return cbor_head(0, value) if value >= 0 else cbor_head(1, -1 - value)
    if isinstance(value, float):
        return b"\xfb" + struct.pack(">d", value)
    if isinstance(value, str):
        data = value.encode("utf-8")
        return cbor_head(3, len(data)) + data
    if isinstance(value, list):
        return cbor_head(4, len(value)) + b"".join(cbor(v) for v in value)
    if isinstance(value, dict):
        return cbor_head(5, len(value)) + b"".join(cbor(k) + cbor(v) for k, v in value.items())
    raise TypeError(value)


HEADER = b"BQSS\x01"
KEY = b"\x5a" * 32
company = {"id": 1, "name": "Salão Aurora", "cnpj": "08723218000186", "state": "SP", "sat_model": "EMULADOR",
           "pickup_category_id": 3, "complement_category_id": 4}
sessions = {
    "signed-in": {"authToken": "d3b07384d113edec49eaa6238ad5ff00", "companyId": 1, "company": company,
                  "companies": [company, {"id": 2, "name": "Eventos Aurora Ltda", "state": "RJ"}],
                  "operatorId": 7, "operatorName": "Ana", "operatorPhoto": None,
                  "professionals": [{"id": 7, "name": "Ana"}, {"id": 8, "name": "Bruno"}]},
    "cashier-open": {"authToken": "x", "companyId": 2, "cashierID": 41, "idXML": 12, "totalSales": 150.0,
                     "pickupID": 3, "complementID": 4, "defaultAccountId": 1, "environment": "homologação"},
    "empty": {},
}
for name, values in sessions.items():
    payload = cbor(values)
    write("fuzz_session_store", "payload-" + name, b"\x01" + payload)
    nonce = bytes(range(12))
    write("fuzz_session_store", "file-" + name, b"\x00" + HEADER + nonce + AESGCM(KEY).encrypt(nonce, payload, HEADER))
write("fuzz_session_store", "payload-not-a-map", b"\x01" + cbor([1, "two", 3.5]))
write("fuzz_session_store", "file-other-version", b"\x00BQSS\x02" + bytes(28))


# From a running sandbox -------------------------------------------------------------------

# The record readers of fuzz_record_json, in the order of its table (the seed's first byte).
READERS = ["AppoitmentModel", "Cashier", "Categorie", "Channel", "CheckCashier", "City", "Company", "Credit",
           "Customer", "Entries", "EntriesCashier", "Item", "ItensCombo", "Mymaterial", "Payment",
           "PositionCashier", "Product", "Professional", "Sale", "SaleItem", "SalePayment", "SalePerProfessional",
           "Service", "Statie", "Money", "JsonNode"]


def exchange(port, raw):
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(raw)
        answer = b""
        while chunk := s.recv(65536):
            answer += chunk
    return answer


def request(method, path, body=None, token=None, company=None):
    head = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Origin: PDV_DESKTOP\r\n"
    head += f"X-Company-Id: {company if company else 'null'}\r\nAuthorization: {token or 'null'}\r\n"
    head += "Accept-Encoding: identity\r\nUser-Agent: BrisqaPDV/1.0.0\r\nConnection: close\r\n"
    data = b""
    if body is not None:
        data = json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode()
        head += f"Content-Type: application/json; charset=utf-8\r\nContent-Length: {len(data)}\r\n"
    return head.encode() + b"\r\n" + data


def json_of(answer):
    return json.loads(answer.split(b"\r\n\r\n", 1)[1])


def from_sandbox(port):
    signin = request("POST", "/auth/v1/signin", {"email": "ana@brisqa.test", "password": "demo1234"})
    answer = exchange(port, signin)
    user = json_of(answer)["content"]["user"]
    token, company = user["token"], user["default_company"]["id"]
    write("fuzz_sandbox_request", "signin", signin)
    write("fuzz_http_answer", "sandbox-signin", answer)
    write("fuzz_record_json", "company", bytes([READERS.index("Company")])
          + json.dumps(user["default_company"]).encode())

    def call(name, method, path, reader=None, body=None, keep_answer=False):
        raw = request(method, path, body, token, company)
        write("fuzz_sandbox_request", name, raw.replace(token.encode(), b"@TOKEN@"))
        answer = exchange(port, raw)
        if keep_answer:
            write("fuzz_http_answer", "sandbox-" + name, answer)
        content = json_of(answer).get("content")
        # A list the client reads under a key of the content ({"contacts": [...]}, ...).
        if isinstance(content, dict) and len(content) == 1 and isinstance(next(iter(content.values())), list):
            content = next(iter(content.values()))
        if reader and content is not None:
            sample = content[:3] if isinstance(content, list) else content
            write("fuzz_record_json", name, bytes([READERS.index(reader)]) + json.dumps(sample, ensure_ascii=False).encode())
        return content

    items = call("items", "GET", "/private/v1/items/list?search=", "Item")
    call("products", "GET", "/private/v1/products/list", "Product", keep_answer=True)
    call("barcode", "GET", "/private/v1/products/get_product_by_barcode?barcode=7891000100103", "Product")
    call("services", "GET", "/private/v1/services/list", "Service")
    call("materials", "GET", "/materials", "Mymaterial")
    call("categories", "GET", "/private/v1/categories/list", "Categorie")
    methods = call("payment-methods", "GET", "/private/v1/company_payment_methods/list", "Payment")
    call("flags", "GET", "/private/v1/payment_method_flags/list", "Credit")
    call("states", "GET", "/private/v1/states/list?country_id=1", "Statie")
    call("cities", "GET", "/private/v1/cities/list?state_id=25", "City")
    call("channels", "GET", "/private/v1/channels/list", "Channel")
    customers = call("contacts", "GET", "/private/v1/contacts/list?search=ana", "Customer")
    call("users", "GET", "/private/v1/users/list", "Professional")
    call("appointments", "GET", "/appointments", "AppoitmentModel")
    call("report", "GET", "/reports/sales_per_professional?start_date=2026-01-01&end_date=2026-12-31",
         "SalePerProfessional")
    call("cashiers", "GET", "/private/v1/cashiers/list", "Cashier")
    call("check-cashier", "GET", "/private/v1/cashiers/check_cashier", "CheckCashier")
    cashier = call("open-cashier", "POST", "/private/v1/cashiers", body={"start_amount": 100.00})
    cashier_id = cashier["id"] if isinstance(cashier, dict) and "id" in cashier else 1
    call("entry", "POST", "/private/v1/cashiers/entries", body={"category_id": 3, "description": "Troco", "amount": 30.0})
    product = next(i for i in items if i.get("type") == "Product")
    price = float(product["price"])
    cash = next(m["id"] for m in methods if m["name"] == "Dinheiro")
    sale = call("sale", "POST", "/private/v1/pos", body={
        "customer_id": customers[0]["id"] if customers else None, "total": price, "payment_condition": 1,
        "subtotal": price, "discount": 0.0, "cashier_id": cashier_id, "salesman_id": None,
        "sale_items": [{"item_type": "Product", "item_id": product["id"], "price": price, "qty": 1.0,
                        "discount": 0.0, "subtotal": price}],
        "sale_payments": [{"company_payment_method_id": cash, "amount": price + 10, "change": 10.0, "parcels": " "}]},
        keep_answer=True)
    sale_id = sale["id"] if isinstance(sale, dict) and "id" in sale else 1
    call("sale-get", "GET", f"/private/v1/sales/{sale_id}", "Sale")
    call("sales", "GET", "/private/v1/sales/list?page=1&paginates_per=100&start_date=2026-01-01&end_date=2026-12-31"
         "&salesman_id=&source=PDV", "Sale")
    call("cashier-position", "GET", f"/private/v1/cashiers/{cashier_id}", "PositionCashier")
    call("cashier-entries", "GET", f"/private/v1/cashiers/{cashier_id}/entries", "EntriesCashier")
    call("entries", "GET", "/private/v1/entries/list?start_date=2026-01-01&end_date=2026-12-31", "Entries")
    call("cfe-issue", "PUT", "/private/v1/pos/cfe_issue", body={
        "sale_id": sale_id, "access_key": "35150808723218000186599000040190000241114257",
        "authorization_xml": "PENGZT48L0NGZT4=", "invoice_number": "024111", "invoice_serie": "900004019",
        "emission_at": "2026-03-14T10:30:00.000"})
    call("customer", "POST", "/private/v1/contacts", body={
        "contributor_type": "PERSON", "short_name": "Clara Souza", "full_name": "Clara Souza",
        "federal_tax_id": "52998224725", "phones": [{"number": "11987654321"}],
        "emails": [{"address": "clara@example.com"}], "city_id": None, "state_id": None, "country_id": 1,
        "address": "Rua Augusta", "zip": "01310100", "neighborhood": "Consolação", "address_number": "100",
        "complement": "", "channel_id": None, "birthdate": "1990-05-17"})
    call("appointment", "POST", "/appointments", body={"appointment": {
        "professional_id": None, "note": "retoque", "customer_id": None, "status": "AGENDADO", "service_id": None,
        "started_at": "2026-03-14T10:00:00.000-03:00", "ended_at": "2026-03-14T10:30:00.000-03:00"}})
    call("cancel-sale", "DELETE", f"/private/v1/pos/{sale_id}?reason=erro")
    call("close-cashier", "DELETE", f"/private/v1/cashiers?closing_amount=130.00")
    call("postcode", "GET", "/ws/01001000/json/")
    write("fuzz_sandbox_request", "bad-json", request("POST", "/private/v1/cashiers", None, "@TOKEN@", company)
          .replace(b"Connection: close\r\n", b"Connection: close\r\nContent-Length: 9\r\n") + b'{"start":')
    write("fuzz_record_json", "money", bytes([READERS.index("Money")]) + b'"150.00"')
    write("fuzz_record_json", "node", bytes([READERS.index("JsonNode")]) + b'{"a":[1,2.5,"x",null,true,{"b":150.0}]}')


if len(sys.argv) == 3 and sys.argv[1] == "--sandbox":
    from_sandbox(int(sys.argv[2]))
