// Text placed inside the XML documents and HTML snippets that the sandbox writes.
#pragma once

#include <string>

namespace brisqa::sandbox {

// Text made safe inside XML or HTML content and attribute values.
std::string escapeMarkup(const std::string &text);

} // namespace brisqa::sandbox
