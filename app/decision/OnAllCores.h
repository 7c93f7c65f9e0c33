#pragma once

#include <algorithm>
#include <thread>
#include <vector>

// Calls work(index) for every index below `count`, spread over the cores (up to 8): each thread
// takes every n-th index, so neighbours that cost alike are shared out evenly. A count too small
// to pay for a thread stays on the caller's. `work` must be safe to call from several threads at
// once for different indexes.
template <typename Work> void onAllCores(int count, const Work &work)
{
    const int threads = count < 2000 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    auto part = [&](int first) {
        for (int index = first; index < count; index += threads)
            work(index);
    };
    std::vector<std::thread> helpers;
    for (int first = 1; first < threads; ++first)
        helpers.emplace_back(part, first);
    part(0);
    for (std::thread &helper : helpers)
        helper.join();
}
