#include "modbus/ReadPlan.h"

#include <gtest/gtest.h>

namespace cardenor::modbus {
namespace {

struct PlanCase {
    const char* name;
    std::vector<RegisterRange> ranges;
    std::vector<RegisterRange> requests;
};

class ReadPlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ReadPlanCases, CoversEveryRangeWithTheFewestRequests) {
    EXPECT_EQ(planReads(GetParam().ranges), GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(Plans, ReadPlanCases,
                         ::testing::Values(PlanCase{"Nothing", {}, {}}, PlanCase{"OneRegister", {{10, 1}}, {{10, 1}}},
                                           PlanCase{"AdjacentBlocksJoin", {{10, 2}, {12, 1}, {13, 4}}, {{10, 7}}},
                                           PlanCase{"UnorderedBlocksJoin", {{13, 4}, {10, 2}, {12, 1}}, {{10, 7}}},
                                           PlanCase{"OverlappingBlocksJoin", {{10, 6}, {12, 2}, {15, 3}}, {{10, 8}}},
                                           PlanCase{"AGapIsNeverAskedFor", {{10, 2}, {13, 1}}, {{10, 2}, {13, 1}}},
                                           PlanCase{"EmptyRangesAreIgnored", {{10, 0}, {20, -3}, {30, 1}}, {{30, 1}}},
                                           PlanCase{"ExactlyOneFullRequest", {{1, 125}}, {{1, 125}}},
                                           PlanCase{"ARunLongerThanOneRequestIsCut",
                                                    {{1, 100}, {101, 100}, {201, 51}},
                                                    {{1, 125}, {126, 125}, {251, 1}}},
                                           PlanCase{
                                               "TheCutMaySplitABlock", {{1, 124}, {125, 2}}, {{1, 125}, {126, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPlan, ASmallerLimitCutsRunsIntoThatSize) {
    EXPECT_EQ(planReads({{0, 10}}, 4), (std::vector<RegisterRange>{{0, 4}, {4, 4}, {8, 2}}));
}

}  // namespace
}  // namespace cardenor::modbus
