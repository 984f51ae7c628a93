// The structure of the sale data (layout 0.07) checked without a schema processor: the Windows
// DLL has no XSD validator (XmlLite only reads), so it checks what the official schema requires
// of the groups the emulator reads and copies: their order and number, the required elements
// inside them, and the codes of fixed form. Values the schema also restricts (text lengths,
// decimal places, the tax groups' inner elements) are not checked here; the Unix build
// validates against the schema itself.

#include "xml_document.h"

#include <cstddef>
#include <initializer_list>

namespace satemu {

namespace {

// Bounds for one entry of an expected child sequence, both inclusive: min 0 makes the element
// optional, and a max above 1 allows a run of repeats, as det does with 1 to 500.
struct Occurs {
    const char *name;
    std::size_t min;
    std::size_t max;
};

// The children must be exactly these, in this order, each within its bounds.
std::string sequenceError(const XmlElement &parent, std::initializer_list<Occurs> sequence)
{
    // The cursor moves forward only, so a misplaced element surfaces as a missing or an unexpected
    // one. In ide, the order CNPJ, numeroCaixa, signAC gives "signAC ausente": the cursor stands
    // on numeroCaixa when signAC is wanted, so its count stays 0.
    std::size_t i = 0;
    for (const Occurs &o : sequence) {
        std::size_t n = 0;
        // The whole run is counted, past max if need be, so that an excess is reported as a
        // repetition and not as an unexpected element further down.
        while (i < parent.children.size() && parent.children[i].name == o.name) {
            ++n;
            ++i;
        }
        if (n < o.min)
            return "grupo " + parent.name + ": elemento " + o.name + " ausente";
        if (n > o.max)
            return "grupo " + parent.name + ": elemento " + o.name + " repetido além do permitido";
    }
    // The minimums are met by now, so what is left is an unknown name or an optional element out
    // of place: in dest, xNome followed by CPF stops here on CPF.
    if (i < parent.children.size())
        return "grupo " + parent.name + ": elemento " + parent.children[i].name + " não esperado";
    return {};
}

// Both length bounds are inclusive and count bytes. Surrounding spaces are not trimmed, so " 01"
// fails a two-digit check.
bool digits(const std::string &s, std::size_t minLength, std::size_t maxLength)
{
    if (s.size() < minLength || s.size() > maxLength)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An absent element passes, since presence is the business of sequenceError. Nested elements are
// refused first because e->text holds just the characters directly inside, and digits split by a
// child element would otherwise look like one valid value.
std::string fieldError(const XmlElement &parent, const char *name, std::size_t minDigits, std::size_t maxDigits)
{
    const XmlElement *e = child(parent, name);
    if (e && !e->children.empty())
        return "elemento " + std::string(name) + " não pode conter elementos";
    if (e && !digits(e->text, minDigits, maxDigits))
        return "elemento " + std::string(name) + " com valor '" + e->text + "' fora do formato";
    return {};
}

// Runs the checks from left to right and stops calling them after the first non-empty error. Later
// checks may therefore rely on earlier ones, for example dereference a child whose presence a
// sequenceError before them has established.
template<typename... Checks>
std::string firstOf(Checks &&...checks)
{
    std::string error;
    ((error.empty() ? void(error = checks()) : void()), ...);
    return error;
}

} // namespace

// Returns the first problem found, or an empty string. Each group's sequence is checked before its
// children are dereferenced; keep that order when adding groups, because child() returns null for
// a missing element.
std::string saleSchemaError(const std::string &, const XmlElement &root)
{
    if (root.name != "CFe")
        return "elemento raiz " + root.name + " não esperado";
    if (std::string e = sequenceError(root, {{"infCFe", 1, 1}}); !e.empty())
        return e;
    const XmlElement &inf = root.children.front();
    if (std::string e = sequenceError(inf, {{"ide", 1, 1}, {"emit", 1, 1}, {"dest", 1, 1}, {"entrega", 0, 1},
                                            {"det", 1, 500}, {"total", 1, 1}, {"pgto", 1, 1}, {"infAdic", 0, 1}});
        !e.empty())
        return e;

    const XmlElement &ide = *child(inf, "ide");
    const XmlElement &emit = *child(inf, "emit");
    // Lengths are exact where both bounds agree: numeroCaixa "001" passes and "1" does not, while
    // IE may have 2 to 14 digits.
    if (std::string e = firstOf(
            [&] { return sequenceError(ide, {{"CNPJ", 1, 1}, {"signAC", 1, 1}, {"numeroCaixa", 1, 1}}); },
            [&] { return fieldError(ide, "CNPJ", 14, 14); }, [&] { return fieldError(ide, "numeroCaixa", 3, 3); },
            [&] {
                return sequenceError(emit, {{"CNPJ", 1, 1}, {"IE", 1, 1}, {"IM", 0, 1}, {"cRegTribISSQN", 0, 1},
                                            {"indRatISSQN", 1, 1}});
            },
            [&] { return fieldError(emit, "CNPJ", 14, 14); }, [&] { return fieldError(emit, "IE", 2, 14); });
        !e.empty())
        return e;

    const XmlElement &dest = *child(inf, "dest");
    // dest must be present but may be empty. A sequence of optional elements cannot express "one
    // or the other", so CNPJ together with CPF is refused by a check of its own.
    if (std::string e = firstOf([&] { return sequenceError(dest, {{"CNPJ", 0, 1}, {"CPF", 0, 1}, {"xNome", 0, 1}}); },
                                [&] { return child(dest, "CNPJ") && child(dest, "CPF") ? std::string("grupo dest: CNPJ e CPF juntos") : std::string(); },
                                [&] { return fieldError(dest, "CNPJ", 14, 14); }, [&] { return fieldError(dest, "CPF", 11, 11); });
        !e.empty())
        return e;

    for (const XmlElement &det : inf.children) {
        if (det.name != "det")
            continue;
        if (std::string e = sequenceError(det, {{"prod", 1, 1}, {"imposto", 1, 1}, {"infAdProd", 0, 1}}); !e.empty())
            return e;
        const XmlElement &prod = *child(det, "prod");
        // The indRegra check dereferences child() without a null test, which holds only because it
        // comes after the sequence that requires the element.
        if (std::string e = firstOf(
                [&] {
                    return sequenceError(prod, {{"cProd", 1, 1}, {"cEAN", 0, 1}, {"xProd", 1, 1}, {"NCM", 0, 1}, {"CEST", 0, 1},
                                                {"CFOP", 1, 1}, {"uCom", 1, 1}, {"qCom", 1, 1}, {"vUnCom", 1, 1},
                                                {"indRegra", 1, 1}, {"vDesc", 0, 1}, {"vOutro", 0, 1}, {"obsFiscoDet", 0, 10}});
                },
                [&] { return fieldError(prod, "CFOP", 4, 4); },
                [&] {
                    const std::string &rule = child(prod, "indRegra")->text;
                    return rule == "A" || rule == "T" ? std::string() : "elemento indRegra com valor '" + rule + "' fora do formato";
                });
            !e.empty())
            return e;
        const XmlElement &imposto = *child(det, "imposto");
        // ISSQN selects the service layout and anything else must carry ICMS. With neither, the
        // error is "ICMS ausente"; with ICMS followed by ISSQN, the service sequence meets ICMS
        // first and reports "ISSQN ausente".
        const bool service = child(imposto, "ISSQN") != nullptr;
        if (std::string e = service
                ? sequenceError(imposto, {{"vItem12741", 0, 1}, {"ISSQN", 1, 1}, {"PIS", 1, 1}, {"PISST", 0, 1},
                                          {"COFINS", 1, 1}, {"COFINSST", 0, 1}})
                : sequenceError(imposto, {{"vItem12741", 0, 1}, {"ICMS", 1, 1}, {"PIS", 1, 1}, {"PISST", 0, 1},
                                          {"COFINS", 1, 1}, {"COFINSST", 0, 1}});
            !e.empty())
            return e;
    }

    const XmlElement &pgto = *child(inf, "pgto");
    if (std::string e = sequenceError(pgto, {{"MP", 1, 10}}); !e.empty())
        return e;
    // The sequence above leaves nothing but MP elements in pgto, so no filter by name is needed
    // here, unlike in the det loop.
    for (const XmlElement &mp : pgto.children) {
        if (std::string e = firstOf([&] { return sequenceError(mp, {{"cMP", 1, 1}, {"vMP", 1, 1}, {"cAdmC", 0, 1}}); },
                                    [&] { return fieldError(mp, "cMP", 2, 2); }, [&] { return fieldError(mp, "cAdmC", 3, 3); });
            !e.empty())
            return e;
    }
    return {};
}

} // namespace satemu
