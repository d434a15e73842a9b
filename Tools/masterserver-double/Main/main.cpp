// orvan-masterserver-double [-port N] [-seconds S]: the master server double, a
// connection tester double, a proxy double and a NAT facilitator double on 127.0.0.1 until it is
// stopped, the process that started it has ended (a case's shell, however long a loaded machine
// makes the case) or S seconds passed where given; one line per request they took.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "Tools/masterserver-double/ConnectionTesterDouble.h"
#include "Tools/masterserver-double/FacilitatorDouble.h"
#include "Tools/masterserver-double/MasterServerDouble.h"
#include "Tools/masterserver-double/ProxyDouble.h"

namespace
{
// The handler only sets this flag, which is about all a signal handler may portably do; the main
// loop polls it and shuts down in the ordinary way.
volatile std::sig_atomic_t s_Stop = 0;
void Stop(int) { s_Stop = 1; }

// The whole text has to be a number: "80x" stops at the x and fails, and an empty text fails
// because nothing was consumed. A value too large for long comes back as the largest long, which
// the upper bounds used here reject. `out` is written even on failure.
bool ParseNumber(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

// The default can stand for a removal because the master server double records requests of three
// ids only.
const char* RequestName(uint8_t id)
{
    switch (id)
    {
        case mastertable::kQuery:
            return "query";
        case mastertable::kUpdateRow:
            return "update";
        default:
            return "remove";
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Zero is a working value for both: the system picks the port, and the loop has no time limit.
    long port = 0, seconds = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
        {
            std::printf("usage: orvan-masterserver-double [-port N] [-seconds S]\n"
                        "A master server double on 127.0.0.1 (port N, or one the system picks) keeping the hosts the\n"
                        "legacy network registers and answering their queries, a connection tester, a proxy and\n"
                        "a NAT facilitator on ports the system picks, until stopped or the process that started it\n"
                        "has ended (at most S seconds where given).\n");
            return 0;
        }
        // A missing or bad value makes the condition fail and ends in the error branch: "-port
        // 70000" exits with 2. The extra increment steps over the value that was used.
        if (a == "-port" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 65535, port))
            ++i;
        else if (a == "-seconds" && i + 1 < argc && ParseNumber(argv[i + 1], 1, 3600, seconds))
            ++i;
        else
        {
            std::fprintf(stderr, "orvan-masterserver-double: unknown or bad option %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    // Set up before the sockets are opened, so a signal during start-up is remembered and ends the
    // loop at its first check.
    std::signal(SIGTERM, &Stop);
    std::signal(SIGINT, &Stop);
    MasterServerDouble master;
    if (!master.Start(uint16_t(port)))
    {
        std::fprintf(stderr, "orvan-masterserver-double: port %ld cannot be bound\n", port);
        return 1;
    }
    ConnectionTesterDouble tester;
    if (!tester.Start())
    {
        std::fprintf(stderr, "orvan-masterserver-double: no port for the connection tester\n");
        return 1;
    }
    ProxyDouble proxy;
    if (!proxy.Start())
    {
        std::fprintf(stderr, "orvan-masterserver-double: no port for the proxy\n");
        return 1;
    }
    FacilitatorDouble facilitator;
    if (!facilitator.Start())
    {
        std::fprintf(stderr, "orvan-masterserver-double: no port for the facilitator\n");
        return 1;
    }
    std::printf("Master server double on %s\n", master.GetAddress().ToString().c_str());
    std::printf("Facilitator double on %s\n", facilitator.GetAddress().ToString().c_str());
    std::printf("Proxy double on %s\n", proxy.GetAddress().ToString().c_str());
    std::printf("Connection tester double on %s\n", tester.GetAddress().ToString().c_str());
    // Output to a pipe is usually held back in a buffer; flushing lets a waiting script read the
    // addresses right away.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    // When the parent ends, the system gives this process another parent, so a changed getppid()
    // tells that the starter is gone.
    const pid_t starter = getppid();
    // These hold what has already been printed. `reported`, `tested` and `punched` are also
    // indexes into request lists that only grow.
    size_t reported = 0, tested = 0, relayServers = 0, relayClients = 0, refused = 0, punched = 0;
    while (!s_Stop && getppid() == starter && (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)))
    {
        // One reading is shared by the four doubles. It is in milliseconds on the steady clock, so
        // setting the system time does not disturb it.
        const double nowMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        master.Update(nowMs);
        tester.Update(nowMs);
        proxy.Update(nowMs);
        facilitator.Update(nowMs);
        // Continues where the last pass stopped: with 2 printed and 4 in the list, entries 2 and 3
        // are printed.
        for (; punched < facilitator.GetRequests().size(); ++punched)
        {
            const FacilitatorDouble::Request& r = facilitator.GetRequests()[punched];
            std::printf("Facilitator double: punch-through to %016llx asked by %s (%s)\n", static_cast<unsigned long long>(r.target),
                        r.from.ToString().c_str(), r.known ? "known" : "not connected");
        }
        // The proxy keeps counts and no request list, so a line is due when one of these three
        // differs from the last one printed. Relayed messages alone do not cause a line.
        if (proxy.GetServers().size() != relayServers || proxy.GetClients().size() != relayClients || proxy.GetRefused() != refused)
        {
            relayServers = proxy.GetServers().size();
            relayClients = proxy.GetClients().size();
            refused = proxy.GetRefused();
            std::printf("Proxy double: %zu servers, %zu clients", relayServers, relayClients);
            for (const auto& [client, server] : proxy.GetClients())
                std::printf(", %s to %s", client.ToString().c_str(), server.ToString().c_str());
            std::printf("; %zu messages to servers, %zu to clients, %zu refused\n", proxy.GetRelayedToServers(), proxy.GetRelayedToClients(), refused);
        }
        for (; tested < tester.GetRequests().size(); ++tested)
        {
            const ConnectionTesterDouble::Request& r = tester.GetRequests()[tested];
            // Port 0 marks a NAT type test, since a port test is recorded only with a port from 1
            // to 65535.
            if (r.port != 0)
                std::printf("Connection tester double: port test of %d from %s\n", r.port, r.from.ToString().c_str());
            else
                std::printf("Connection tester double: NAT type test from %s\n", r.from.ToString().c_str());
        }
        for (; reported < master.GetRequests().size(); ++reported)
        {
            // The host count is the table's size now, after the whole update, and not at the
            // moment of the request. A redirected request shows an empty table name and "not
            // understood", because it was recorded without being parsed.
            const MasterServerDouble::Request& r = master.GetRequests()[reported];
            std::printf("Master server double: %s of \"%s\" from %s%s (%zu hosts)\n", RequestName(r.id), r.table.c_str(), r.from.ToString().c_str(),
                        r.understood ? "" : ", not understood", master.GetRows(r.table).size());
        }
        std::fflush(stdout);
        // The pause keeps the polling from using a whole processor and delays an answer by about 5
        // ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("Proxy double: stopped after %zu messages to servers and %zu to clients\n", proxy.GetRelayedToServers(), proxy.GetRelayedToClients());
    return 0;
}
