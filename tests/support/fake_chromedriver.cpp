// A stand-in for chromedriver, started like the real one with --port=N. It writes each session
// request it gets to the file named by FAKE_DRIVER_LOG, so that tests can read exactly what the
// program asked for. FAKE_DRIVER_MODE chooses how it behaves:
//   refuse (the default): refuses every session, as a driver does that does not support the
//                         installed browser;
//   deaf: creates a session and answers the start page's navigation, then stops listening
//         while its process goes on running, as a driver that hangs.
// FAKE_DRIVER_BROWSER, when set, is the browser version its refusal names, as a real driver's does.
// With --version it says it is an old driver, version 1.0.0.1, as a driver of another version
// than the browser's does.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char *argv[])
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "ChromeDriver 1.0.0.1 (stand-in)" << std::endl;
            return 0;
        }
        if (std::strncmp(argv[i], "--port=", 7) == 0)
            port = std::atoi(argv[i] + 7);
    }
    const char *mode = std::getenv("FAKE_DRIVER_MODE");
    const bool deaf = mode && std::string(mode) == "deaf";

    httplib::Server server;
    server.Get("/status", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(R"({"value":{"ready":true,"message":"stand-in ready"}})", "application/json");
    });
    server.Post("/session", [deaf](const httplib::Request &request, httplib::Response &response) {
        if (const char *log = std::getenv("FAKE_DRIVER_LOG"))
            std::ofstream(log, std::ios::app) << request.body << '\n';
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
