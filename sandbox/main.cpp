// brisqa-sandbox: the local back end of the counter client.
#include "server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Set before the handlers are installed and cleared once serve has returned, so a late signal
// finds null and does nothing.
brisqa::sandbox::Sandbox *g_sandbox = nullptr;

void onSignal(int)
{
    if (g_sandbox)
        g_sandbox->stop();
}

// Passes the code back so that main can return it directly; 0 prints to stdout, other codes to
// stderr.
int usage(const char *program, int code)
{
    std::fprintf(code ? stderr : stdout,
                 "Usage: %s [--port N] [--db FILE] [--reset] [--tls-cert FILE --tls-key FILE] [--token-hours N]\n"
                 "          [--head-timeout S] [--request-timeout S] [--test-drop-after-sale N]\n"
                 "  --port N        port on 127.0.0.1 (default 8088; 0 picks a free one)\n"
                 "  --db FILE       SQLite file (default brisqa-sandbox.db)\n"
                 "  --reset         recreate the demo data\n"
                 "  --tls-cert FILE, --tls-key FILE   serve HTTPS with this certificate and key\n"
                 "  --head-timeout S     seconds a request's headers may take to arrive (default 10)\n"
                 "  --request-timeout S  seconds a whole request may take to arrive (default 30)\n"
                 "  --token-hours N hours a sign-in's token acts (default 12, 1 to 8760)\n"
                 "  --test-drop-after-sale N   for tests only: store the next N sales and close their\n"
                 "                             connections without answering\n",
                 program);
    return code;
}

// A whole number from 0 to max, or -1 for any other text.
long whole(const char *text, long max)
{
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Refuses text without digits and trailing characters, so 80x gives -1. A number too large for
    // long comes back as LONG_MAX, which is above each max used here.
    return end == text || *end || n < 0 || n > max ? -1 : n;
}

} // namespace

int main(int argc, char **argv)
{
    brisqa::sandbox::Options options;
    options.dbPath = "brisqa-sandbox.db";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the option's value, so the loop does not read it again as an option; null
        // when the command line ends first.
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--reset") {
            options.reset = true;
        } else if (arg == "--help" || arg == "-h") {
            return usage(argv[0], 0);
        } else if (arg == "--port" || arg == "--db" || arg == "--tls-cert" || arg == "--tls-key"
                   || arg == "--test-drop-after-sale" || arg == "--head-timeout" || arg == "--request-timeout"
                   || arg == "--token-hours") {
            const char *v = value();
            if (!v)
                return usage(argv[0], 2);
            if (arg == "--port") {
                const long port = whole(v, 65535);
                if (port < 0)
                    return usage(argv[0], 2);
                options.port = static_cast<int>(port);
            } else if (arg == "--db") {
                options.dbPath = v;
            } else if (arg == "--test-drop-after-sale") {
                const long count = whole(v, 1000000);
                if (count < 0)
                    return usage(argv[0], 2);
                options.dropSaleAnswers = static_cast<int>(count);
            } else if (arg == "--head-timeout" || arg == "--request-timeout") {
                const long seconds = whole(v, 3600);
                // Catches both the -1 of a bad text and a 0.
                if (seconds < 1)
                    return usage(argv[0], 2);
                (arg == "--head-timeout" ? options.wire.headTimeout : options.wire.requestTimeout) = std::chrono::seconds(seconds);
            } else if (arg == "--token-hours") {
                const long hours = whole(v, 8760);
                if (hours < 1)
                    return usage(argv[0], 2);
                // Widened before multiplying: 8760 hours are 31,536,000,000 milliseconds, more
                // than 32 bits hold.
                options.tokenLifetimeMs = static_cast<std::int64_t>(hours) * 3600 * 1000;
            } else if (arg == "--tls-cert") {
                options.tlsCert = v;
            } else {
                // Reached for --tls-key alone, by elimination. A new option with a value needs its
                // name in the condition above and its own branch before this one, or its value
                // would land here.
                options.tlsKey = v;
            }
        } else {
            return usage(argv[0], 2);
        }
    }
    // True when just one of the two is given.
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        std::fprintf(stderr, "--tls-cert and --tls-key go together\n");
        // A wrong command line ends with 2, a failure to start or serve with 1.
        return 2;
    }
    try {
        brisqa::sandbox::Sandbox sandbox(options);
        // With --port 0 the number to print is the one bind returns, since the option names no
        // port.
        const int port = sandbox.bind();
        if (port < 0) {
            std::fprintf(stderr, "brisqa-sandbox: cannot listen on %s:%d\n", options.host.c_str(), options.port);
            return 1;
        }
        g_sandbox = &sandbox;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::printf("brisqa-sandbox listening on %s://%s:%d\n", options.tlsCert.empty() ? "http" : "https",
                    options.host.c_str(), port);
        // Output to a pipe or file is buffered, so without the flush a process waiting for this
        // line would not see it while serve runs.
        std::fflush(stdout);
        const bool ok = sandbox.serve();
        g_sandbox = nullptr;
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        // An exception thrown by the constructor, bind or serve, such as a DbError, ends as one
        // line on stderr and code 1.
        std::fprintf(stderr, "brisqa-sandbox: %s\n", e.what());
        return 1;
    }
}
