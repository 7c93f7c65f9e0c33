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

// A WebDriverError whose cause is the connection: the driver could not be reached (refused,
// reset) or did not answer in time. cause() is the transport's own words.
class ConnectionError : public WebDriverError {
public:
    ConnectionError(const std::string &cause, const std::string &request)
        : WebDriverError("", cause + " (" + request + ")")
        , cause_(cause)
    {
    }

    const std::string &cause() const { return cause_; }

private:
    std::string cause_;
};

// A WebDriverError for a page whose controls the contract no longer finds: the chat opened, but
// none of an element's locators matches. The run stops, since every number would meet it.
class PageChangedError : public WebDriverError {
public:
    using WebDriverError::WebDriverError;
};
