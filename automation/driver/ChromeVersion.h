#pragma once

#include <string>

// A Chrome or ChromeDriver version, MAJOR.MINOR.BUILD.PATCH, as both print it.
struct ChromeVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int patch = 0;

    // The first dotted four-part number in `text` ("Chromium 156.0.8078.149 built on ..."), or
    // an empty version (major 0) when there is none.
    static ChromeVersion parse(const std::string &text);

    bool empty() const { return major == 0; }
    // "156.0.8078.149"
    std::string text() const;
    // "156.0.8078": the key of the index's per-build list.
    std::string buildText() const;
    bool sameBuild(const ChromeVersion &other) const;
};
