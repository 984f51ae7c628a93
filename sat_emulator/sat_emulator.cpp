// SAT_EMULADOR: a SAT library for development and tests. It speaks the C interface of the
// SEFAZ-SP SAT library (EnviarDadosVenda, CancelarUltimaVenda), checks its inputs the way a
// device in the test environment does, numbers coupons and answers with a real-shaped
// authorised CF-e. The signature values it writes are realistic in form only: nothing here is
// cryptographic. Plain C++, no Qt; the XML reader behind xml_document.h is libxml2 on Unix and
// XmlLite in the Windows DLL.

#include "sat_emulator.h"
#include "xml_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using satemu::XmlElement;

// ---------------------------------------------------------------------------------------------
// Fixed values of the emulated device and its test environment.

constexpr const char *kDefaultActivationCode = "12345678";
constexpr const char *kSoftwareHouseCnpj = "16716114000172";
constexpr const char *kSignAc = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";
constexpr const char *kDefaultSerial = "900000001";
constexpr const char *kLayout = "0.07";
constexpr const char *kSoftwareVersion = "010000";
constexpr long kCancelWindowSeconds = 30 * 60;
constexpr std::size_t kMaxSaleBytes = 1500 * 1024;

// ---------------------------------------------------------------------------------------------
// Small text helpers.

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string digitsOf(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

std::string padLeft(const std::string &s, std::size_t width, char fill = '0')
{
    return s.size() >= width ? s.substr(s.size() - width) : std::string(width - s.size(), fill) + s;
}

double parseNumber(const std::string &s)
{
    try {
        return std::stod(trim(s));
    } catch (...) {
        return 0.0;
    }
}

// Cents as an integer, so totals add up without binary noise.
long long toCents(double v) { return std::llround(v * 100.0); }

std::string cents(long long c)
{
    const bool negative = c < 0;
    if (negative)
        c = -c;
    std::string s = std::to_string(c / 100) + "." + padLeft(std::to_string(c % 100), 2);
    return negative ? "-" + s : s;
}

std::string escape(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A field of the pipe-separated answer never carries the separator or a line break.
std::string field(std::string s)
{
    for (char &c : s)
        if (c == '|' || c == '\n' || c == '\r')
            c = c == '|' ? '/' : ' ';
    return s;
}

std::string base64(const std::string &in)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Bytes that look like a signature: derived from the content, so the same document always
// gets the same value.
std::string pseudoSignature(const std::string &content, std::size_t bytes)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : content) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    std::string out;
    out.reserve(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        h += 0x9E3779B97F4A7C15ULL; // splitmix64
        std::uint64_t z = h;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        out += char(z ^ (z >> 31));
    }
    return out;
}

struct LocalTime {
    std::string date;      // AAAAMMDD
    std::string time;      // HHMMSS
    std::string yearMonth; // AAMM
};

LocalTime localTime(std::time_t t)
{
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char d[16], h[16], ym[16];
    std::strftime(d, sizeof d, "%Y%m%d", &tm);
    std::strftime(h, sizeof h, "%H%M%S", &tm);
    std::strftime(ym, sizeof ym, "%y%m", &tm);
    return {d, h, ym};
}

// The access key: cUF AAMM CNPJ model serial nCFe cNF and the modulo-11 check digit.
char checkDigit(const std::string &digits43)
{
    int sum = 0;
    int weight = 2;
    for (auto it = digits43.rbegin(); it != digits43.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return char('0' + (rest < 2 ? 0 : 11 - rest));
}

// ---------------------------------------------------------------------------------------------
// The device's state: configuration and the coupon counter, in a small text file beside the
// library (key=value lines).

std::filesystem::path libraryFolder()
{
#ifdef _WIN32
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&EnviarDadosVenda), &module)) {
        wchar_t buffer[MAX_PATH * 4];
        const DWORD n = GetModuleFileNameW(module, buffer, DWORD(std::size(buffer)));
        if (n > 0 && n < std::size(buffer))
            return std::filesystem::path(std::wstring(buffer, n)).parent_path();
    }
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&EnviarDadosVenda), &info) && info.dli_fname)
        return std::filesystem::absolute(info.dli_fname).parent_path();
#endif
    return std::filesystem::temp_directory_path();
}

class State
{
public:
    State() : m_path(libraryFolder() / "SAT_EMULADOR.estado") { load(); }

    std::string get(const std::string &key, const std::string &fallback = {}) const
    {
        const auto it = m_values.find(key);
        return it == m_values.end() ? fallback : it->second;
    }
    void set(const std::string &key, const std::string &value) { m_values[key] = value; }

    std::string activationCode() const { return get("codigo_ativacao", kDefaultActivationCode); }
    std::string serial() const
    {
        const std::string s = digitsOf(get("serie_sat", kDefaultSerial));
        return s.size() == 9 ? s : kDefaultSerial;
    }

    // The next coupon number (1..999999, then 1 again); not kept until save().
    int takeNumber()
    {
        int last = int(parseNumber(get("ultimo_ncfe", "0")));
        const int next = last >= 999999 || last < 0 ? 1 : last + 1;
        set("ultimo_ncfe", std::to_string(next));
        return next;
    }

    // Writes a new file and moves it over the old one.
    bool save() const
    {
        std::error_code ec;
        const auto tmp = std::filesystem::path(m_path).concat(".tmp");
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            if (!out)
                return false;
            for (const auto &[k, v] : m_values)
                out << k << '=' << v << '\n';
            if (!out.flush())
                return false;
        }
        std::filesystem::rename(tmp, m_path, ec);
        return !ec;
    }

private:
    void load()
    {
        std::ifstream in(m_path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                m_values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
    }

    std::filesystem::path m_path;
    std::map<std::string, std::string> m_values;
};

// ---------------------------------------------------------------------------------------------
// Reading the input documents (xml_document.h).

using Doc = std::unique_ptr<XmlElement>;

const std::string &nameOf(const XmlElement *n) { return n->name; }

std::vector<const XmlElement *> elements(const XmlElement *parent, const char *name = nullptr)
{
    std::vector<const XmlElement *> out;
    if (!parent)
        return out;
    for (const XmlElement &c : parent->children)
        if (!name || c.name == name)
            out.push_back(&c);
    return out;
}

const XmlElement *child(const XmlElement *parent, const char *name)
{
    const auto list = elements(parent, name);
    return list.empty() ? nullptr : list.front();
}

// The character data of an element and everything inside it.
std::string textOf(const XmlElement *n)
{
    if (!n)
        return {};
    std::string s = n->text;
    for (const XmlElement &c : n->children)
        s += textOf(&c);
    return s;
}

std::string textAt(const XmlElement *n, std::initializer_list<const char *> path)
{
    for (const char *name : path) {
        n = child(n, name);
        if (!n)
            return {};
    }
    return textOf(n);
}

std::string attr(const XmlElement *n, const char *name)
{
    for (const auto &[k, v] : n->attributes)
        if (k == name)
            return v;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writing the CF-e.

class Writer
{
public:
    void open(const std::string &name, const std::vector<std::pair<std::string, std::string>> &attrs = {})
    {
        m_out += '<' + name;
        for (const auto &[k, v] : attrs)
            m_out += ' ' + k + "=\"" + escape(v) + '"';
        m_out += '>';
    }
    void close(const std::string &name) { m_out += "</" + name + '>'; }
    void leaf(const std::string &name, const std::string &text)
    {
        open(name);
        m_out += escape(text);
        close(name);
    }
    void optionalLeaf(const XmlElement *parent, const char *name)
    {
        if (const XmlElement *n = child(parent, name))
            leaf(name, textOf(n));
    }
    // An input element as it came, without the blanks between its tags.
    void copy(const XmlElement *n)
    {
        open(nameOf(n), n->attributes);
        const auto kids = elements(n);
        if (kids.empty())
            m_out += escape(textOf(n));
        for (const XmlElement *k : kids)
            copy(k);
        close(nameOf(n));
    }
    void raw(const std::string &s) { m_out += s; }
    const std::string &text() const { return m_out; }

private:
    std::string m_out;
};

void writeSignature(Writer &w, const std::string &id, const std::string &content)
{
    w.raw("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
          "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
          "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"></SignatureMethod>"
          "<Reference URI=\"#" + id + "\"><Transforms>"
          "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
          "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform>"
          "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"></DigestMethod>"
          "<DigestValue>" + base64(pseudoSignature("digest" + content, 32)) + "</DigestValue></Reference></SignedInfo>"
          "<SignatureValue>" + base64(pseudoSignature("signature" + content, 256)) + "</SignatureValue>"
          "<KeyInfo><X509Data><X509Certificate>" + base64(pseudoSignature("certificate", 1200)) +
          "</X509Certificate></X509Data></KeyInfo></Signature>");
}

// The emitter data that a device keeps for the taxpayer it is linked to.
void writeEmitter(Writer &w, const State &state, const std::string &cnpj, const std::string &ie,
                  const XmlElement *inputEmit)
{
    w.open("emit");
    w.leaf("CNPJ", cnpj);
    w.leaf("xNome", state.get("emitente_nome", "EMITENTE DE TESTE DO SAT EMULADOR"));
    w.open("enderEmit");
    w.leaf("xLgr", state.get("emitente_logradouro", "RUA DE TESTE"));
    w.leaf("nro", state.get("emitente_numero", "100"));
    w.leaf("xBairro", state.get("emitente_bairro", "CENTRO"));
    w.leaf("xMun", state.get("emitente_municipio", "SAO PAULO"));
    w.leaf("CEP", state.get("emitente_cep", "01001000"));
    w.close("enderEmit");
    w.leaf("IE", ie);
    if (inputEmit) {
        w.optionalLeaf(inputEmit, "IM");
        w.leaf("cRegTrib", state.get("emitente_regime", "1"));
        w.optionalLeaf(inputEmit, "cRegTribISSQN");
        w.leaf("indRatISSQN", textAt(inputEmit, {"indRatISSQN"}));
    }
    w.close("emit");
}

struct Rejection {
    std::string code;   // EEEEE
    std::string reject; // CCCC
    std::string message;
    std::string detail; // goes in mensagemSEFAZ
};

std::string answer(int session, const Rejection &r)
{
    return std::to_string(session) + '|' + r.code + '|' + r.reject + '|' + r.message + "||" + field(r.detail);
}

Rejection saleRejection(const std::string &detail)
{
    return {"06010", "1999", "Erro de validação do conteúdo.", "Rejeição: " + detail};
}

Rejection cancelRejection(const std::string &detail)
{
    return {"07007", "1999", "Erro de validação do conteúdo.", "Rejeição: " + detail};
}

// The taxes of one item, copied from the input with the values the device computes.
void writeTaxes(Writer &w, const XmlElement *imposto, long long itemCents, long long &icmsCents,
                long long &pisCents, long long &cofinsCents, long long &issBaseCents, long long &issCents)
{
    w.open("imposto");
    for (const XmlElement *group : elements(imposto)) {
        const std::string name = nameOf(group);
        if (name == "vItem12741") {
            w.copy(group);
        } else if (name == "ICMS") {
            w.open("ICMS");
            for (const XmlElement *g : elements(group)) {
                const std::string gname = nameOf(g);
                w.open(gname);
                for (const XmlElement *k : elements(g))
                    w.copy(k);
                if (gname == "ICMS00" || gname == "ICMSSN900") {
                    const long long v = std::llround(itemCents * parseNumber(textAt(g, {"pICMS"})) / 100.0);
                    icmsCents += v;
                    w.leaf("vICMS", cents(v));
                }
                w.close(gname);
            }
            w.close("ICMS");
        } else if (name == "ISSQN") {
            const long long deduction = toCents(parseNumber(textAt(group, {"vDeducISSQN"})));
            const long long base = std::max(0LL, itemCents - deduction);
            const long long iss = std::llround(base * parseNumber(textAt(group, {"vAliq"})) / 100.0);
            issBaseCents += base;
            issCents += iss;
            w.open("ISSQN");
            for (const XmlElement *k : elements(group)) {
                w.copy(k);
                if (nameOf(k) == "vDeducISSQN")
                    w.leaf("vBC", cents(base));
                if (nameOf(k) == "vAliq")
                    w.leaf("vISSQN", cents(iss));
            }
            w.close("ISSQN");
        } else {
            // PIS, PISST, COFINS, COFINSST: the device adds the value of the contribution.
            const bool pis = name.rfind("PIS", 0) == 0;
            const std::string valueName = pis ? "vPIS" : "vCOFINS";
            const std::string rateName = pis ? "pPIS" : "pCOFINS";
            auto value = [&](const XmlElement *g) {
                if (child(g, "vBC"))
                    return std::llround(toCents(parseNumber(textAt(g, {"vBC"}))) * parseNumber(textAt(g, {rateName.c_str()})));
                if (child(g, "qBCProd"))
                    return std::llround(parseNumber(textAt(g, {"qBCProd"})) * parseNumber(textAt(g, {"vAliqProd"})) * 100.0);
                return -1LL;
            };
            auto &total = pis ? pisCents : cofinsCents;
            w.open(name);
            if (name == "PISST" || name == "COFINSST") {
                for (const XmlElement *k : elements(group))
                    w.copy(k);
                const long long v = std::max(0LL, value(group));
                w.leaf(valueName, cents(v));
            } else {
                for (const XmlElement *g : elements(group)) {
                    const std::string gname = nameOf(g);
                    w.open(gname);
                    for (const XmlElement *k : elements(g))
                        w.copy(k);
                    const long long v = value(g);
                    if (v >= 0) {
                        total += v;
                        w.leaf(valueName, cents(v));
                    }
                    w.close(gname);
                }
            }
            w.close(name);
        }
    }
    w.close("imposto");
}

struct Issued {
    std::string key; // 44 digits
    std::string cfe;
    std::string timeStamp;
    std::string total;
    std::string customer;
    std::string qrSignature;
};

std::string customerOf(const XmlElement *dest)
{
    if (!dest)
        return {};
    const std::string cnpj = textAt(dest, {"CNPJ"});
    return cnpj.empty() ? textAt(dest, {"CPF"}) : cnpj;
}

// A new coupon: its number, random code and access key.
struct Coupon {
    std::string number; // nCFe, 6 digits
    std::string code;   // cNF, 6 digits
    std::string key;    // 44 digits
};

Coupon newCoupon(State &state, const std::string &cnpj, const LocalTime &lt)
{
    static std::mt19937 random{std::random_device{}()};
    Coupon c;
    c.number = padLeft(std::to_string(state.takeNumber()), 6);
    c.code = padLeft(std::to_string(std::uniform_int_distribution<int>(0, 999999)(random)), 6);
    c.key = "35" + lt.yearMonth + cnpj + "59" + state.serial() + c.number + c.code;
    c.key += checkDigit(c.key);
    return c;
}

// The head of "ide" that the device fills in, up to "cDV".
void writeIdeHead(Writer &w, const State &state, const Coupon &c, const LocalTime &lt)
{
    w.leaf("cUF", "35");
    w.leaf("cNF", c.code);
    w.leaf("mod", "59");
    w.leaf("nserieSAT", state.serial());
    w.leaf("nCFe", c.number);
    w.leaf("dEmi", lt.date);
    w.leaf("hEmi", lt.time);
    w.leaf("cDV", std::string(1, c.key.back()));
}

// Composes the authorised CF-e; the sale data has passed every check.
Issued composeSale(const XmlElement *inf, State &state, std::time_t now)
{
    const LocalTime lt = localTime(now);
    const XmlElement *ide = child(inf, "ide");
    const XmlElement *emit = child(inf, "emit");
    const XmlElement *dest = child(inf, "dest");
    const std::string cnpj = textAt(emit, {"CNPJ"});
    const Coupon coupon = newCoupon(state, cnpj, lt);
    const std::string &key = coupon.key;

    long long itemsCents = 0, grossCents = 0, discountCents = 0, otherCents = 0;
    long long icmsCents = 0, pisCents = 0, cofinsCents = 0, issBaseCents = 0, issCents = 0;
    bool anyIcms = false, anyIss = false;
    Writer body;
    for (const XmlElement *det : elements(inf, "det")) {
        const XmlElement *prod = child(det, "prod");
        const long long gross = std::llround(parseNumber(textAt(prod, {"qCom"})) * parseNumber(textAt(prod, {"vUnCom"})) * 100.0);
        const long long discount = toCents(parseNumber(textAt(prod, {"vDesc"})));
        const long long other = toCents(parseNumber(textAt(prod, {"vOutro"})));
        const long long item = gross - discount + other;
        grossCents += gross;
        discountCents += discount;
        otherCents += other;
        itemsCents += item;
        body.open("det", {{"nItem", attr(det, "nItem")}});
        body.open("prod");
        for (const XmlElement *k : elements(prod)) {
            const std::string n = nameOf(k);
            if (n == "indRegra")
                body.leaf("vProd", cents(gross));
            if (n == "obsFiscoDet")
                body.leaf("vItem", cents(item));
            body.copy(k);
        }
        if (!child(prod, "obsFiscoDet"))
            body.leaf("vItem", cents(item));
        body.close("prod");
        const XmlElement *imposto = child(det, "imposto");
        anyIcms = anyIcms || child(imposto, "ICMS");
        anyIss = anyIss || child(imposto, "ISSQN");
        writeTaxes(body, imposto, item, icmsCents, pisCents, cofinsCents, issBaseCents, issCents);
        if (const XmlElement *extra = child(det, "infAdProd"))
            body.copy(extra);
        body.close("det");
    }

    const XmlElement *total = child(inf, "total");
    const long long subtotalDiscount = toCents(parseNumber(textAt(total, {"DescAcrEntr", "vDescSubtot"})));
    const long long subtotalIncrease = toCents(parseNumber(textAt(total, {"DescAcrEntr", "vAcresSubtot"})));
    const long long cfeCents = itemsCents - subtotalDiscount + subtotalIncrease;

    body.open("total");
    if (anyIcms) {
        body.open("ICMSTot");
        body.leaf("vICMS", cents(icmsCents));
        body.leaf("vProd", cents(grossCents));
        body.leaf("vDesc", cents(discountCents));
        body.leaf("vPIS", cents(pisCents));
        body.leaf("vCOFINS", cents(cofinsCents));
        body.leaf("vPISST", "0.00");
        body.leaf("vCOFINSST", "0.00");
        body.leaf("vOutro", cents(otherCents));
        body.close("ICMSTot");
    }
    body.leaf("vCFe", cents(cfeCents));
    if (anyIss) {
        body.open("ISSQNtot");
        body.leaf("vBC", cents(issBaseCents));
        body.leaf("vISS", cents(issCents));
        body.leaf("vPIS", "0.00");
        body.leaf("vCOFINS", "0.00");
        body.leaf("vPISST", "0.00");
        body.leaf("vCOFINSST", "0.00");
        body.close("ISSQNtot");
    }
    if (const XmlElement *d = child(total, "DescAcrEntr"))
        body.copy(d);
    body.optionalLeaf(total, "vCFeLei12741");
    body.close("total");

    long long paidCents = 0;
    body.open("pgto");
    for (const XmlElement *mp : elements(child(inf, "pgto"), "MP")) {
        paidCents += toCents(parseNumber(textAt(mp, {"vMP"})));
        body.copy(mp);
    }
    body.leaf("vTroco", cents(std::max(0LL, paidCents - cfeCents)));
    body.close("pgto");
    body.open("infAdic");
    body.optionalLeaf(child(inf, "infAdic"), "infCpl");
    body.open("obsFisco", {{"xCampo", "xCampo1"}});
    body.leaf("xTexto", "Documento emitido pelo SAT emulador");
    body.close("obsFisco");
    body.close("infAdic");

    const std::string customer = customerOf(dest);
    const std::string timeStamp = lt.date + lt.time;
    const std::string qr = base64(pseudoSignature(key + '|' + timeStamp + '|' + cents(cfeCents) + '|' + customer, 256));

    Writer w;
    w.open("CFe");
    const std::string id = "CFe" + key;
    w.open("infCFe", {{"Id", id}, {"versao", kLayout}, {"versaoDadosEnt", kLayout}, {"versaoSB", kSoftwareVersion}});
    w.open("ide");
    writeIdeHead(w, state, coupon, lt);
    w.leaf("tpAmb", "2");
    w.leaf("CNPJ", textAt(ide, {"CNPJ"}));
    w.leaf("signAC", textAt(ide, {"signAC"}));
    w.leaf("assinaturaQRCODE", qr);
    w.leaf("numeroCaixa", textAt(ide, {"numeroCaixa"}));
    w.close("ide");
    writeEmitter(w, state, cnpj, textAt(emit, {"IE"}), emit);
    w.copy(dest);
    if (const XmlElement *delivery = child(inf, "entrega"))
        w.copy(delivery);
    w.raw(body.text());
    w.close("infCFe");
    writeSignature(w, id, body.text());
    w.close("CFe");

    return {key, w.text(), timeStamp, cents(cfeCents), customer, qr};
}

std::mutex g_lock;

std::string emitSale(int session, const char *activationCode, const char *saleData)
{
    State state;
    const std::string data = saleData ? saleData : "";
    if ((activationCode ? activationCode : "") != state.activationCode())
        return answer(session, {"06001", "0000", "Código de ativação inválido.", ""});
    if (data.size() > kMaxSaleBytes)
        return answer(session, {"06005", "0000", "Tamanho do CF-e-SAT superior a 1.500KB.", ""});

    const Doc doc = satemu::parseXml(data);
    const XmlElement *root = doc.get();
    if (!root)
        return answer(session, saleRejection("dados de venda não são um XML bem formado"));
    const XmlElement *inf = nameOf(root) == "CFe" ? child(root, "infCFe") : nullptr;
    if (!inf)
        return answer(session, saleRejection("raiz CFe/infCFe ausente"));
    if (attr(inf, "versaoDadosEnt") != kLayout)
        return answer(session, saleRejection("versão do leiaute dos dados de entrada não suportada: '" +
                                             attr(inf, "versaoDadosEnt") + "'"));
    if (textAt(inf, {"ide", "CNPJ"}) != kSoftwareHouseCnpj || textAt(inf, {"ide", "signAC"}) != kSignAc)
        return answer(session, {"06004", "0000", "Vinculação do AC não confere.", ""});
    if (const std::string error = satemu::saleSchemaError(data, *root); !error.empty())
        return answer(session, saleRejection(error));

    const auto dets = elements(inf, "det");
    for (std::size_t i = 0; i < dets.size(); ++i)
        if (attr(dets[i], "nItem") != std::to_string(i + 1))
            return answer(session, saleRejection("numeração dos itens (nItem) fora de sequência"));
    for (const XmlElement *mp : elements(child(inf, "pgto"), "MP"))
        if (parseNumber(textAt(mp, {"vMP"})) <= 0)
            return answer(session, saleRejection("valor do meio de pagamento deve ser maior que zero"));

    const std::time_t now = std::time(nullptr);
    const Issued issued = composeSale(inf, state, now);
    long long paid = 0;
    for (const XmlElement *mp : elements(child(inf, "pgto"), "MP"))
        paid += toCents(parseNumber(textAt(mp, {"vMP"})));
    if (paid < toCents(parseNumber(issued.total)))
        return answer(session, saleRejection("total dos pagamentos menor que o valor do CF-e"));
    if (toCents(parseNumber(issued.total)) <= 0)
        return answer(session, saleRejection("valor total do CF-e deve ser maior que zero"));

    const XmlElement *dest = child(inf, "dest");
    state.set("ultima_chave", issued.key);
    state.set("ultima_emissao", std::to_string(static_cast<long long>(now)));
    state.set("ultimo_total", issued.total);
    state.set("ultimo_emitente_ie", textAt(inf, {"emit", "IE"}));
    state.set("ultimo_destinatario", customerOf(dest));
    state.set("ultimo_destinatario_tipo", textAt(dest, {"CNPJ"}).empty() ? "CPF" : "CNPJ");
    state.set("ultima_cancelada", "0");
    if (!state.save())
        return answer(session, {"06099", "0000", "Erro desconhecido na emissão.", "estado do SAT não gravado"});

    return std::to_string(session) + "|06000|0000|Emitido com sucesso + conteúdo notas.|||" + base64(issued.cfe) +
           '|' + issued.timeStamp + "|CFe" + issued.key + '|' + issued.total + '|' + issued.customer + '|' +
           issued.qrSignature;
}

std::string cancelSale(int session, const char *activationCode, const char *keyArg, const char *cancelData)
{
    State state;
    if ((activationCode ? activationCode : "") != state.activationCode())
        return answer(session, {"07001", "0000", "Código ativação inválido.", ""});
    const std::string key = keyArg ? keyArg : "";
    const std::string last = state.get("ultima_chave");
    if (last.empty() || key != "CFe" + last || state.get("ultima_cancelada") == "1")
        return answer(session, {"07002", "0000", "Cupom inválido.", ""});

    const std::string data = cancelData ? cancelData : "";
    const Doc doc = satemu::parseXml(data);
    const XmlElement *root = doc.get();
    const XmlElement *inf = root && nameOf(root) == "CFeCanc" ? child(root, "infCFe") : nullptr;
    if (!inf)
        return answer(session, cancelRejection("dados de cancelamento sem CFeCanc/infCFe"));
    if (attr(inf, "chCanc") != key)
        return answer(session, cancelRejection("chave do CF-e a cancelar difere da chave informada"));
    if (textAt(inf, {"ide", "CNPJ"}) != kSoftwareHouseCnpj || textAt(inf, {"ide", "signAC"}) != kSignAc)
        return answer(session, cancelRejection("CNPJ ou assinatura do aplicativo comercial não confere"));
    const std::string box = textAt(inf, {"ide", "numeroCaixa"});
    if (box.size() != 3 || digitsOf(box) != box)
        return answer(session, cancelRejection("numeroCaixa deve ter três dígitos"));
    for (const char *name : {"emit", "dest", "total"})
        if (!child(inf, name))
            return answer(session, cancelRejection(std::string("grupo ") + name + " ausente"));

    const std::time_t now = std::time(nullptr);
    const long long issuedAt = static_cast<long long>(parseNumber(state.get("ultima_emissao", "0")));
    if (now - issuedAt > kCancelWindowSeconds)
        return answer(session, cancelRejection("cancelamento fora do prazo de 30 minutos"));

    const LocalTime original = localTime(std::time_t(issuedAt));
    const LocalTime lt = localTime(now);
    const std::string cnpj = last.substr(6, 14);
    const Coupon coupon = newCoupon(state, cnpj, lt);
    const std::string &newKey = coupon.key;
    const std::string total = state.get("ultimo_total", "0.00");
    const std::string customer = state.get("ultimo_destinatario");
    const std::string timeStamp = lt.date + lt.time;
    const std::string qr = base64(pseudoSignature(newKey + '|' + timeStamp + '|' + total + '|' + customer, 256));

    Writer w;
    const std::string id = "CFe" + newKey;
    w.open("CFeCanc");
    w.open("infCFe", {{"chCanc", key}, {"versao", kLayout}, {"Id", id}});
    w.leaf("dEmi", original.date);
    w.leaf("hEmi", original.time);
    w.open("ide");
    writeIdeHead(w, state, coupon, lt);
    w.leaf("CNPJ", kSoftwareHouseCnpj);
    w.leaf("signAC", kSignAc);
    w.leaf("assinaturaQRCODE", qr);
    w.leaf("numeroCaixa", box);
    w.close("ide");
    writeEmitter(w, state, cnpj, state.get("ultimo_emitente_ie"), nullptr);
    w.open("dest");
    if (!customer.empty())
        w.leaf(state.get("ultimo_destinatario_tipo", "CPF"), customer);
    w.close("dest");
    w.open("total");
    w.leaf("vCFe", total);
    w.close("total");
    w.open("infAdic");
    w.open("obsFisco", {{"xCampo", "xCampo1"}});
    w.leaf("xTexto", "Cancelamento pelo SAT emulador");
    w.close("obsFisco");
    w.close("infAdic");
    w.close("infCFe");
    writeSignature(w, id, w.text());
    w.close("CFeCanc");

    state.set("ultima_cancelada", "1");
    if (!state.save())
        return answer(session, {"07099", "0000", "Erro desconhecido no cancelamento.", "estado do SAT não gravado"});
    return std::to_string(session) + "|07000|0000|Cupom cancelado com sucesso + conteúdo CF-eSAT cancelado.|||" +
           base64(w.text()) + '|' + timeStamp + "|CFe" + newKey + '|' + total + '|' + customer + '|' + qr;
}

} // namespace

// The answer text stays valid until the next call of the same function on the same thread.
extern "C" SAT_EMULADOR_EXPORT const char *EnviarDadosVenda(int numeroSessao, const char *codigoDeAtivacao,
                                                            const char *dadosVenda)
{
    static thread_local std::string out;
    std::lock_guard<std::mutex> guard(g_lock);
    try {
        out = emitSale(numeroSessao, codigoDeAtivacao, dadosVenda);
    } catch (...) {
        out = answer(numeroSessao, {"06099", "0000", "Erro desconhecido na emissão.", ""});
    }
    return out.c_str();
}

extern "C" SAT_EMULADOR_EXPORT const char *CancelarUltimaVenda(int numeroSessao, const char *codigoDeAtivacao,
                                                               const char *chave, const char *dadosCancelamento)
{
    static thread_local std::string out;
    std::lock_guard<std::mutex> guard(g_lock);
    try {
        out = cancelSale(numeroSessao, codigoDeAtivacao, chave, dadosCancelamento);
    } catch (...) {
        out = answer(numeroSessao, {"07099", "0000", "Erro desconhecido no cancelamento.", ""});
    }
    return out.c_str();
}
