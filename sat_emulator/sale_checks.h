#pragma once

// The checks of the sale data that EnviarDadosVenda makes, in a device's order: before the CF-e
// is composed (activation code, size, well-formed XML, layout, the commercial application's
// link, the official schema, item numbering, payment values) and after (its total).

#include "answers.h"
#include "state.h"
#include "xml_document.h"

#include <memory>
#include <optional>
#include <string>

namespace satemu {

// Sale data that passed the checks before composition (rejection empty), or the first reason
// it did not.
struct CheckedSale {
    std::unique_ptr<XmlElement> doc;
    const XmlElement *inf = nullptr; // the sale's infCFe in doc
    std::optional<Rejection> rejection;
};

CheckedSale checkSaleData(const State &state, const char *activationCode, const std::string &data);

// The composed CF-e: paid in full and worth more than zero.
std::optional<Rejection> checkIssuedTotal(const XmlElement *inf, const Issued &issued);

} // namespace satemu
