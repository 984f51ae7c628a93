// Runs the Windows store key provider under Wine: the key is made once, the same key comes back
// on the next run, and the file beside the store holds it only in protected form.
#include "platform/store_key_provider.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using brisqa::platform::createStoreKeyProvider;
using brisqa::platform::StoreKey;

namespace {

StoreKey fetch(const std::string &dir)
{
    StoreKey key;
    createStoreKeyProvider(dir)->fetchKey([&key](StoreKey k) { key = std::move(k); });
    return key;
}

std::vector<unsigned char> readAll(const std::string &path)
{
    std::vector<unsigned char> out;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_key_check <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const StoreKey first = fetch(dir);
    const StoreKey second = fetch(dir);
    const std::vector<unsigned char> blob = readAll(dir + "\\session.key");
    const bool inClear = first.ok()
        && std::search(blob.begin(), blob.end(), first.bytes.begin(), first.bytes.end()) != blob.end();
    std::printf("first ok=%d (%s), second ok=%d, same=%d, blob %zu bytes, key in clear=%d\n", first.ok(),
                first.error.c_str(), second.ok(), first.bytes == second.bytes, blob.size(), inClear);
    return first.ok() && second.ok() && first.bytes == second.bytes && !blob.empty() && !inClear ? 0 : 1;
}
