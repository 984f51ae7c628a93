// The sandbox's handling of a request: the bytes a client sends (request line with its query
// string, headers, body) served by the routes over an in-memory database with the demo data.
// "@TOKEN@" in the input stands for the token of a signed-in operator, so that the private
// routes are reached beyond their authentication.
#include "seed.h"
#include "server.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using brisqa::sandbox::Sandbox;

// The database grows with what the inputs store; it starts again from the demo data now and
// then so that the lists stay the size of a salon's.
constexpr int kInputsPerDatabase = 20000;

std::unique_ptr<Sandbox> sandbox;
std::string token;
int inputs = 0;

std::string requestWithBody(const std::string &head, const std::string &body)
{
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void start()
{
    sandbox.reset();
    brisqa::sandbox::Options options;
    options.dbPath = ":memory:";
    sandbox = std::make_unique<Sandbox>(options);
    const nlohmann::json signIn = {{"email", brisqa::sandbox::kDemoEmailTwoCompanies},
                                   {"password", brisqa::sandbox::kDemoPassword}};
    const std::string answer = sandbox->answerBytes(requestWithBody(
        "POST /auth/v1/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n", signIn.dump()));
    const auto body = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
    if (!body.is_object() || !body["content"]["user"]["token"].is_string()) {
        fprintf(stderr, "fuzz_sandbox_request: the demo operator cannot sign in:\n%s\n", answer.c_str());
        abort();
    }
    token = body["content"]["user"]["token"].get<std::string>();
    inputs = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (++inputs > kInputsPerDatabase)
        start();
    std::string request(reinterpret_cast<const char *>(data), size);
    static const std::string placeholder = "@TOKEN@";
    for (std::size_t at = request.find(placeholder); at != std::string::npos;
         at = request.find(placeholder, at + token.size()))
        request.replace(at, placeholder.size(), token);
    sandbox->answerBytes(request);
    return 0;
}
