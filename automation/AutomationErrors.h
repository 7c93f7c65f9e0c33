#pragma once

#include <stdexcept>
#include <string>

// The two kinds of failure of the automation layer. Callers catch TimeoutError where a wait
// may expire by design; everything else is a WebDriverError and ends the operation.

// A wait for a page element reached its deadline.
class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any other failure: the driver answered with an error, could not be reached or started,
// or the browser is gone. code() holds the W3C error code where the driver gave one.
class WebDriverError : public std::runtime_error {
public:
    WebDriverError(std::string code, const std::string &message)
        : std::runtime_error(code.empty() || message.find(code) != std::string::npos ? message : code + ": " + message)
        , code_(std::move(code))
    {
    }

    const std::string &code() const { return code_; }

private:
    std::string code_;
};
