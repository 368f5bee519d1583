#include "modbus/ReadPlan.h"

#include <algorithm>

namespace cardenor::modbus {

std::vector<RegisterRange> planReads(std::vector<RegisterRange> ranges, int maxCount) {
    std::erase_if(ranges, [](const RegisterRange& r) { return r.count <= 0; });
    std::sort(ranges.begin(), ranges.end(), [](const RegisterRange& a, const RegisterRange& b) {
        return a.first < b.first || (a.first == b.first && a.count > b.count);
    });
    std::vector<RegisterRange> runs;
    for (const auto& r : ranges) {
        if (!runs.empty() && r.first <= runs.back().last() + 1) {
            runs.back().count = std::max(runs.back().last(), r.last()) - runs.back().first + 1;
        } else {
            runs.push_back(r);
        }
    }
    std::vector<RegisterRange> requests;
    const int step = std::max(1, maxCount);
    for (const auto& run : runs) {
        for (int first = run.first; first <= run.last(); first += step)
            requests.push_back({first, std::min(step, run.last() - first + 1)});
    }
    return requests;
}

}  // namespace cardenor::modbus
