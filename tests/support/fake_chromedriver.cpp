// A stand-in for chromedriver, started like the real one with --port=N. It writes each session
// request it gets to the file named by FAKE_DRIVER_LOG, so that tests can read exactly what the
// program asked for. FAKE_DRIVER_MODE chooses how it behaves:
//   refuse (the default): refuses every session, as a driver does that does not support the
//                         installed browser;
//   deaf: creates a session and answers the start page's navigation, then stops listening
//         while its process goes on running, as a driver that hangs.
//   hang: a driver that stops answering with its port open. It plays a browser whose every
//         element is there at once, until the command named by FAKE_DRIVER_HANG ("url": a
//         navigation after the start page's; "click": a click; "session": the new session
//         itself) comes: that one and every later one get no answer. It writes "hanging" to
//         FAKE_DRIVER_LOG then.
//   idle: the same browser, which never hangs: for tests of the window whose subject is not
//         the browser.
// In hang and idle modes, FAKE_DRIVER_WAIT_MS makes every wait in the page (an asynchronous
// script) answer only after so many milliseconds, as a page that takes its time would; and
// FAKE_DRIVER_WAITS=never makes every wait run to its own time-out and answer that its condition
// never held, writing "wait <time-out in ms>" to FAKE_DRIVER_LOG as it starts.
// FAKE_DRIVER_IGNORE_TERM, when set, makes it ignore SIGTERM, as a driver too busy to end does.
// FAKE_DRIVER_BROWSER, when set, is the browser version its refusal names, as a real driver's does.
// With --version it says it is an old driver, version 1.0.0.1, as a driver of another version
// than the browser's does; FAKE_DRIVER_VERSION, when set, is the version it says instead.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

void answer(httplib::Response &response, const std::string &value)
{
    response.set_content(R"({"value":)" + value + "}", "application/json");
}

void serveUntilHanging(httplib::Server &server)
{
    static std::atomic<bool> hanging{false};
    static std::atomic<int> navigations{0};
    const char *at = std::getenv("FAKE_DRIVER_HANG");
    const char *mode = std::getenv("FAKE_DRIVER_MODE");
    static const std::string hangAt = mode && std::string(mode) == "idle" ? "never" : at ? at : "url";
    // Every request after the hang, and the one that starts it, waits for good.
    const auto hangIf = [](bool start) {
        if (start && !hanging.exchange(true))
            if (const char *log = std::getenv("FAKE_DRIVER_LOG"))
                std::ofstream(log, std::ios::app) << "hanging\n";
        while (hanging)
            std::this_thread::sleep_for(std::chrono::hours(1));
    };
    server.Post("/session/stand-in/url", [hangIf](const httplib::Request &, httplib::Response &response) {
        hangIf(hangAt == "url" && ++navigations > 1);
        answer(response, "null");
    });
    server.Post(R"(/session/stand-in/element/[^/]+/click)",
                [hangIf](const httplib::Request &, httplib::Response &response) {
                    hangIf(hangAt == "click");
                    answer(response, "null");
                });
    const auto element = [hangIf](const httplib::Request &, httplib::Response &response) {
        hangIf(false);
        answer(response, R"({"element-6066-11e4-a52e-4f735466cecf":"e1"})");
    };
    server.Post("/session/stand-in/element", element);
    server.Post(R"(/session/stand-in/element/[^/]+/element)", element);
    // A wait's condition holds at once, a chat is ready at once, a sent message shows one tick at
    // once, and a script that finds an element finds one (the others' results are not read).
    server.Post("/session/stand-in/execute/async",
                [hangIf](const httplib::Request &request, httplib::Response &response) {
                    hangIf(false);
                    const char *waits = std::getenv("FAKE_DRIVER_WAITS");
                    if (waits && std::string(waits) == "never") {
                        // The time-out is the script's last argument.
                        const auto body = nlohmann::json::parse(request.body, nullptr, false);
                        const long long timeoutMs = body.is_discarded() ? 0 : body.at("args").back().get<long long>();
                        if (const char *log = std::getenv("FAKE_DRIVER_LOG"))
                            std::ofstream(log, std::ios::app) << "wait " << timeoutMs << '\n';
                        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
                        answer(response, R"({"done":false,"value":null})");
                        return;
                    }
                    if (const char *delay = std::getenv("FAKE_DRIVER_WAIT_MS"))
                        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
                    answer(response, R"({"done":true,"value":{"state":"ready","bubble":true,"status":"sent"}})");
                });
    server.Post("/session/stand-in/execute/sync", element);
    server.Post(R"(/session/stand-in/element/[^/]+/value)",
                [hangIf](const httplib::Request &, httplib::Response &response) {
                    hangIf(false);
                    answer(response, "null");
                });
    server.Get(R"(/session/stand-in/element/[^/]+/text)",
               [hangIf](const httplib::Request &, httplib::Response &response) {
                   hangIf(false);
                   answer(response, R"("")");
               });
    server.Delete(R"(/session/stand-in(/window)?)", [hangIf](const httplib::Request &, httplib::Response &response) {
        hangIf(false);
        answer(response, "null");
    });
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            const char *version = std::getenv("FAKE_DRIVER_VERSION");
            std::cout << "ChromeDriver " << (version ? version : "1.0.0.1") << " (stand-in)" << std::endl;
            return 0;
        }
        if (std::strncmp(argv[i], "--port=", 7) == 0)
            port = std::atoi(argv[i] + 7);
    }
    if (std::getenv("FAKE_DRIVER_IGNORE_TERM"))
        std::signal(SIGTERM, SIG_IGN);
    const char *mode = std::getenv("FAKE_DRIVER_MODE");
    const bool idle = mode && std::string(mode) == "idle";
    const bool deaf = mode && (std::string(mode) == "deaf" || std::string(mode) == "hang" || idle);

    httplib::Server server;
    server.Get("/status", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(R"({"value":{"ready":true,"message":"stand-in ready"}})", "application/json");
    });
    server.Post("/session", [deaf](const httplib::Request &request, httplib::Response &response) {
        const char *log = std::getenv("FAKE_DRIVER_LOG");
        if (log)
            std::ofstream(log, std::ios::app) << request.body << '\n';
        const char *hangAt = std::getenv("FAKE_DRIVER_HANG");
        if (deaf && hangAt && std::string(hangAt) == "session") {
            if (log)
                std::ofstream(log, std::ios::app) << "hanging\n";
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        if (deaf) {
            response.set_content(R"({"value":{"sessionId":"stand-in","capabilities":{}}})", "application/json");
            return;
        }
        std::string refusal = "session not created: This version of ChromeDriver only supports Chrome version 1";
        if (const char *browser = std::getenv("FAKE_DRIVER_BROWSER"))
            refusal += std::string("\\nCurrent browser version is ") + browser + " with binary path /usr/bin/chromium";
        response.status = 500;
        response.set_content(R"({"value":{"error":"session not created","message":")" + refusal
                                 + R"(","stacktrace":""}})",
                             "application/json");
    });
    if (mode && (std::string(mode) == "hang" || idle))
        serveUntilHanging(server); // before deaf's own navigation, which would close the port
    server.Post("/session/stand-in/url", [&server](const httplib::Request &, httplib::Response &response) {
        server.stop(); // closes the port at once; this answer still goes out, on a closing connection
        response.set_content(R"({"value":null})", "application/json");
    });
    server.set_keep_alive_max_count(1);
    if (!server.bind_to_port("127.0.0.1", port))
        return 1;
    server.listen_after_bind();
    for (;;) // deaf: the port is closed, the process lives on
        std::this_thread::sleep_for(std::chrono::hours(1));
}
