// A stand-in for chromedriver that refuses every session, as a driver does that does not
// support the installed browser. It writes each session request it gets to the file named
// by FAKE_DRIVER_LOG, so that tests can read exactly what the program asked for.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main()
{
    httplib::Server server;
    server.Get("/status", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(R"({"value":{"ready":true,"message":"stand-in ready"}})", "application/json");
    });
    server.Post("/session", [](const httplib::Request &request, httplib::Response &response) {
        if (const char *log = std::getenv("FAKE_DRIVER_LOG"))
            std::ofstream(log, std::ios::app) << request.body << '\n';
        response.status = 500;
        response.set_content(R"({"value":{"error":"session not created","message":"session not created: This )"
                             R"(version of ChromeDriver only supports Chrome version 1","stacktrace":""}})",
                             "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("Starting stand-in ChromeDriver on port 0\nChromeDriver was started successfully on port %d.\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
}
