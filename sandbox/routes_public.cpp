// What the sandbox serves without a token: its own picture artwork and the postcode look-up
// for the demo (the public postcode service's keys, for a handful of real postcodes).
#include "api.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace brisqa::sandbox {

namespace {

// Registers two GET routes that need no token. The picture route turns folder and name into a
// cache key, and on a miss artwork() paints the pixels from a CRC of that key, deflates them and
// wraps them as a PNG through chunk() and putBig32(). The drawn bytes stay in g_pictures, shared
// by all requests under g_picturesLock. The postcode route keeps no state: it reduces the path to
// eight digits and scans kPostcodes.
void putBig32(std::string &out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// CRC covers type and data together, hence the joined body. The type must have four characters,
// since exactly four are read.
void chunk(std::string &png, const char *type, const std::string &data)
{
    putBig32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    putBig32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()))));
}

// Takes a hue of 0 to 359 from the seed and converts it from HSL to RGB. Shift 0 gives the darker
// background, another shift the lighter disc. With seed 90 and shift 0: hue 90, c 0.462, x 0.231,
// m 0.189, sector 1, so the colour is 107, 166, 48.
std::array<unsigned char, 3> colourFrom(std::uint32_t seed, int shift)
{
    const double hue = static_cast<double>((seed >> shift) % 360);
    const double s = 0.55, l = shift ? 0.78 : 0.42;
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2) - 1));
    const double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    const int sector = static_cast<int>(hue / 60);
    switch (sector) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    // Sector 5, hues 300 to 359; the hue stays below 360, so no higher sector occurs.
    default: r = c; b = x;
    }
    return {static_cast<unsigned char>((r + m) * 255), static_cast<unsigned char>((g + m) * 255),
            static_cast<unsigned char>((b + m) * 255)};
}

// Our own artwork: a tinted square with a disc and a band, drawn from the name, so each picture
// is distinct and stable.
std::string artwork(const std::string &name, int size)
{
    const std::uint32_t seed = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(name.data()),
                                                                static_cast<uInt>(name.size())));
    const auto back = colourFrom(seed, 0);
    const auto front = colourFrom(seed, 9);
    std::string raw;
    raw.reserve(static_cast<std::size_t>(size) * (size * 3 + 1));
    const double centre = size / 2.0, radius = size * 0.3;
    for (int y = 0; y < size; ++y) {
        // Each PNG row starts with its filter type; 0 means the pixels follow unfiltered. This is
        // the extra byte per row in the reserve above.
        raw.push_back(0);
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const bool disc = dx * dx + dy * dy < radius * radius;
            // The band follows the diagonal from bottom left to top right and passes behind the
            // disc. The division is whole: size 200 gives 16, size 96 gives 8.
            const bool band = std::abs((x + y) - size) < size / 12 && !disc;
            const auto &c = disc ? front : back;
            for (int k = 0; k < 3; ++k)
                raw.push_back(static_cast<char>(band ? (c[k] + 255) / 2 : c[k]));
        }
    }
    // compressBound gives the largest size the packed data can need. compress2 then replaces
    // packedSize with the length really used, and the resize cuts the rest off.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig32(header, static_cast<std::uint32_t>(size));
    putBig32(header, static_cast<std::uint32_t>(size));
    // Bit depth 8, colour type 2 (RGB), then default compression, filter and no interlacing. The
    // length is passed because the text holds zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

struct Postcode {
    const char *cep, *street, *complement, *district, *city, *uf, *state, *ibge, *ddd, *siafi;
};

const Postcode kPostcodes[] = {
    {"01001-000", "Praça da Sé", "lado ímpar", "Sé", "São Paulo", "SP", "São Paulo", "3550308", "11", "7107"},
    {"01310-100", "Avenida Paulista", "de 612 a 1510 - lado par", "Bela Vista", "São Paulo", "SP", "São Paulo", "3550308", "11", "7107"},
    {"20040-020", "Praça Pio X", "", "Centro", "Rio de Janeiro", "RJ", "Rio de Janeiro", "3304557", "21", "6001"},
    {"22021-001", "Avenida Atlântica", "até 1501 - lado ímpar", "Copacabana", "Rio de Janeiro", "RJ", "Rio de Janeiro", "3304557", "21", "6001"},
    {"70150-900", "Praça dos Três Poderes", "", "Zona Cívico-Administrativa", "Brasília", "DF", "Distrito Federal", "5300108", "61", "9701"},
};

// The pictures drawn so far. Any name draws a picture, so the cache is bounded: past its size
// an entry gives way, and a picture asked for again is drawn again.
std::mutex g_picturesLock;
// Keyed by "folder/name". Being an ordered map, it gives up its first key in alphabetical order
// when full, not its oldest picture.
std::map<std::string, std::string> g_pictures;

} // namespace

// Takes the pictures' lock itself, so it must not be called by a thread already holding it:
// std::mutex is not recursive.
std::size_t cachedPictureCount()
{
    std::lock_guard guard(g_picturesLock);
    return g_pictures.size();
}

void registerPublicFiles(Api &api)
{
    api.on("GET", R"(/images/(avatars|products|logos|flags|services)/([a-z0-9-]{1,64})\.png)", Access::Public, [](Call &call) {
        const std::string key = call.http.matches[1].str() + "/" + call.http.matches[2].str();
        std::string png;
        {
            // The lock is held while drawing too, so two requests for one new picture draw it
            // once; requests for other pictures wait meanwhile.
            std::lock_guard guard(g_picturesLock);
            auto it = g_pictures.find(key);
            if (it == g_pictures.end()) {
                if (g_pictures.size() >= maxCachedPictures)
                    g_pictures.erase(g_pictures.begin());
                it = g_pictures.emplace(key, artwork(key, call.http.matches[1] == "flags" ? 96 : 200)).first;
            }
            // Copied while locked: once the lock is released another request may evict this entry.
            png = it->second;
        }
        Reply reply;
        reply.status = 200;
        reply.raw = std::move(png);
        reply.rawType = "image/png";
        return reply;
    });
    api.on("GET", R"(/ws/([^/]*)/json/?)", Access::Public, [](Call &call) {
        std::string digits;
        // Hyphens are skipped wherever they stand, so "01001-000" and "01001000" both give
        // 01001000. The route also lets an empty code through, which the length check then
        // refuses.
        for (char c : call.http.matches[1].str()) {
            if (c >= '0' && c <= '9')
                digits.push_back(c);
            else if (c != '-')
                refuse(400, "CEP inválido");
        }
        if (digits.size() != 8)
            refuse(400, "CEP inválido");
        for (const Postcode &p : kPostcodes) {
            std::string known;
            for (const char *c = p.cep; *c; ++c)
                if (*c != '-')
                    known.push_back(*c);
            if (known != digits)
                continue;
            Json out = Json::object();
            out["cep"] = p.cep;
            out["logradouro"] = p.street;
            out["complemento"] = p.complement;
            out["unidade"] = "";
            out["bairro"] = p.district;
            out["localidade"] = p.city;
            out["uf"] = p.uf;
            out["estado"] = p.state;
            out["ibge"] = p.ibge;
            // Not a column of the table: it depends on the state alone.
            out["gia"] = std::string(p.uf) == "SP" ? "1004" : "";
            out["ddd"] = p.ddd;
            out["siafi"] = p.siafi;
            return Reply{200, out};
        }
        // A well-formed but unknown postcode is answered with status 200, so the caller must look
        // for "erro" in the body.
        return Reply{200, {{"erro", true}}};
    });
}

} // namespace brisqa::sandbox
