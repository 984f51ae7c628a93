#pragma once

// Composing the CF-e that the device issues: the writer of its XML, the parts that a sale and a
// cancellation share (the head of "ide", the emitter, the signature, the coupon and its access
// key) and the authorised CF-e of a sale.

#include "answers.h"
#include "state.h"
#include "text.h"
#include "xml_document.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace satemu {

// Writes XML without blanks between the tags, escaping text and attribute values.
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

// The signature element over the content of the element with the given Id.
void writeSignature(Writer &w, const std::string &id, const std::string &content);
// The emitter data that a device keeps for the taxpayer it is linked to.
void writeEmitter(Writer &w, const State &state, const std::string &cnpj, const std::string &ie,
                  const XmlElement *inputEmit);

// A new coupon: its number, random code and access key.
struct Coupon {
    std::string number; // nCFe, 6 digits
    std::string code;   // cNF, 6 digits
    std::string key;    // 44 digits
};

// Takes the next coupon number from the state (kept when the state is saved).
Coupon newCoupon(State &state, const std::string &cnpj, const LocalTime &lt);
// The head of "ide" that the device fills in, up to "cDV".
void writeIdeHead(Writer &w, const State &state, const Coupon &c, const LocalTime &lt);
// The value of "assinaturaQRCODE".
std::string qrSignature(const std::string &key, const std::string &timeStamp, const std::string &total,
                        const std::string &customer);
// The customer's CNPJ or CPF in a "dest" group; empty without one.
std::string customerOf(const XmlElement *dest);

// Composes the authorised CF-e; the sale data has passed every check.
Issued composeSale(const XmlElement *inf, State &state, std::time_t now);

} // namespace satemu
