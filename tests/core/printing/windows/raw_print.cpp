// raw_print.exe <printer> <file>: prints the file's bytes through RawPrinter, the Windows
// spooler implementation, as one RAW job of two blocks. Prints "true" or "false" (the answer
// of printLines) or the spooler failure's text; exit 0 for true, 1 for false, 2 for a failure,
// 3 for bad arguments.
#include "platform/raw_printer.h"

#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: raw_print <printer> <file>\n";
        return 3;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 3;
    }
    const brisqa::platform::ByteBlock bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    brisqa::platform::ByteDocument document;
    if (!bytes.empty()) {
        const auto half = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
        document.emplace_back(bytes.begin(), half);
        document.emplace_back(half, bytes.end());
    }
    try {
        brisqa::platform::RawPrinter printer(argv[1]);
        const bool printed = printer.printLines(document);
        std::cout << (printed ? "true" : "false") << std::flush;
        return printed ? 0 : 1;
    } catch (const brisqa::platform::SpoolerFailure &failure) {
        std::cout << failure.what() << std::flush;
        return 2;
    }
}
