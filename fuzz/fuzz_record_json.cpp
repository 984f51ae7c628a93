// The record readers of the service's JSON answers: the first byte picks the record, the rest
// is the answer's JSON text; an object is read as one record, an array as a list of them.
#include "fuzz_support.h"

#include "models/appoitment_model.h"
#include "models/cashier.h"
#include "models/categorie.h"
#include "models/channel.h"
#include "models/check_cashier.h"
#include "models/city.h"
#include "models/company.h"
#include "models/credit.h"
#include "models/customer.h"
#include "models/entries.h"
#include "models/entries_cashier.h"
#include "models/item.h"
#include "models/itens_combo.h"
#include "models/money.h"
#include "models/mymaterial.h"
#include "models/payment.h"
#include "models/position_cashier.h"
#include "models/product.h"
#include "models/professional.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "models/sale_payment.h"
#include "models/sale_per_professional.h"
#include "models/service.h"
#include "models/statie.h"
#include "services/json_node.h"
#include "services/service_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

BRISQA_FUZZ_INIT

namespace {

using Reader = void (*)(const QJsonValue &);

template<typename R>
void readRecord(const QJsonValue &value)
{
    if (value.isArray())
        R::listFromJson(value);
    else
        R::fromJson(value);
}

void readMoney(const QJsonValue &value)
{
    brisqa::Money::fromJson(value);
}

void readNode(const QJsonValue &value)
{
    // The form the session keeps of values received: written and read back unchanged.
    const brisqa::JsonNode node = brisqa::JsonNode::fromJsonValue(value);
    node.toJsonValue();
    brisqa::JsonNode::fromCborValue(node.toCborValue());
}

const Reader kReaders[] = {
    readRecord<brisqa::AppoitmentModel>, readRecord<brisqa::Cashier>,       readRecord<brisqa::Categorie>,
    readRecord<brisqa::Channel>,         readRecord<brisqa::CheckCashier>,  readRecord<brisqa::City>,
    readRecord<brisqa::Company>,         readRecord<brisqa::Credit>,        readRecord<brisqa::Customer>,
    readRecord<brisqa::Entries>,         readRecord<brisqa::EntriesCashier>, readRecord<brisqa::Item>,
    readRecord<brisqa::ItensCombo>,      readRecord<brisqa::Mymaterial>,    readRecord<brisqa::Payment>,
    readRecord<brisqa::PositionCashier>, readRecord<brisqa::Product>,       readRecord<brisqa::Professional>,
    readRecord<brisqa::Sale>,            readRecord<brisqa::SaleItem>,      readRecord<brisqa::SalePayment>,
    readRecord<brisqa::SalePerProfessional>, readRecord<brisqa::Service>,   readRecord<brisqa::Statie>,
    readMoney,                           readNode,
};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Reader reader = kReaders[data[0] % kReaderCount];
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(brisqa::fuzz::bytes(data + 1, size - 1), &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    try {
        reader(value);
    } catch (const brisqa::ServiceError &) {
        // A record that cannot be read: the failure the callers handle.
    }
    return 0;
}
