/*
 * Escapes ampersands, angle brackets and double quotes in one pass, so entities it has just
 * written are not escaped again.
 */
#include "markup.h"

namespace brisqa::sandbox {

std::string escapeMarkup(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

} // namespace brisqa::sandbox
