// What Update Device asks and build-images warns about, from one reading of the project: what
// the images leave out, the values the editors refuse, and the register conflicts of the network.
#include <gtest/gtest.h>

#include "i18n/MessageTable.h"
#include "image/ProjectFolder.h"
#include "image/ProjectText.h"
#include "update/PreparedImages.h"
#include "update/UpdateReview.h"

namespace cardenor::test {
namespace {

using image::test::ParGen;
using image::test::ProjectFolder;
using image::test::variable;
using image::test::wiredNode;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(UpdateReview, CleanProjectHasNothingToAsk) {
    ProjectFolder project;
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", image::test::network({wiredNode(5, "Heat").add(variable("Energy"))}));
    const auto prepared = prepareProjectImages(7, 0, project.path());
    ASSERT_TRUE(prepared.compiled.ok) << prepared.compiled.error;
    EXPECT_TRUE(prepared.review.empty());
    EXPECT_TRUE(reviewLines(MessageTable(), prepared.review).empty());
}

TEST(UpdateReview, ConflictsOfTheWholeNetworkWithTheTwoClaims) {
    ProjectFolder project;
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml",
                  image::test::network({wiredNode(5, "Heat").add(variable("Energy")),
                                        wiredNode(6, "Water").add(variable("Volume")).set("Node_State", "10")}));
    const auto prepared = prepareProjectImages(7, 0, project.path());
    ASSERT_TRUE(prepared.compiled.ok) << prepared.compiled.error;
    // Register 10: the energy of node 1, the volume of node 2 and the state of node 2.
    ASSERT_EQ(prepared.review.conflicts.size(), 3u);
    const MessageTable m;
    const auto lines = reviewLines(m, prepared.review);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], conflictText(m, prepared.review.network, prepared.review.conflicts[0]));
    EXPECT_TRUE(contains(lines[0], "Register 10 is used twice")) << lines[0];
    EXPECT_TRUE(contains(lines[0], "\"Heat\"")) << lines[0];
    const auto question = reviewQuestion(m, prepared.review);
    EXPECT_TRUE(contains(question, "3 register conflicts")) << question;
    EXPECT_TRUE(contains(question, lines[2])) << question;
    EXPECT_TRUE(question.ends_with("\n\n" + m[760])) << question;
}

TEST(UpdateReview, EveryKindTogetherLeftOutFirstThenValuesThenConflicts) {
    ProjectFolder project;
    project.write("ParGen.xml", ParGen().set("TCP_Port", "65536").str());
    project.write("M_Bus.xml", image::test::network({wiredNode(5, "Heat").add(variable("Energy").set("ModScale", "10")),
                                                     wiredNode(6, "Idle").add(variable("off").set("Enable", "0"))}));
    const auto prepared = prepareProjectImages(7, 0, project.path());
    ASSERT_TRUE(prepared.compiled.ok) << prepared.compiled.error;
    const MessageTable m;
    const auto lines = reviewLines(m, prepared.review);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(contains(lines[0], " is left out: none of its variables is enabled.")) << lines[0];
    EXPECT_TRUE(contains(lines[1], "TCP_Port \"65536\"")) << lines[1];
    EXPECT_TRUE(contains(lines[2], "Register 10 is used twice")) << lines[2];
    const auto question = reviewQuestion(m, prepared.review);
    const auto leftOut = question.find(m[750]);
    const auto values = question.find(m[765]);
    const auto conflicts = question.find("1 register conflict");
    ASSERT_NE(leftOut, std::string::npos) << question;
    ASSERT_NE(values, std::string::npos) << question;
    ASSERT_NE(conflicts, std::string::npos) << question;
    EXPECT_LT(leftOut, values);
    EXPECT_LT(values, conflicts);
}

TEST(UpdateReview, LongListsAreCutInTheQuestionButNotInTheLines) {
    image::test::Xml node = wiredNode(5, "Heat");
    for (int i = 0; i < 12; ++i) node.add(variable("v" + std::to_string(i)).set("ModReg", std::to_string(70000 + i)));
    ProjectFolder project;
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", image::test::network({node}));
    const auto prepared = prepareProjectImages(7, 0, project.path());
    ASSERT_TRUE(prepared.compiled.ok) << prepared.compiled.error;
    const MessageTable m;
    EXPECT_EQ(prepared.review.values.size(), 12u);
    EXPECT_EQ(reviewLines(m, prepared.review).size(), 12u);
    const auto question = reviewQuestion(m, prepared.review, 8);
    EXPECT_TRUE(contains(question, m[784] + "4" + m[785])) << question;
    EXPECT_TRUE(contains(question, "\"v7\"")) << question;
    EXPECT_FALSE(contains(question, "\"v8\"")) << question;
}

TEST(UpdateReview, ProjectThatCannotBeCompiledHasNoReview) {
    ProjectFolder project;
    project.write("M_Bus.xml", "<M-Bus_Network><Nodo");
    const auto prepared = prepareProjectImages(7, 0, project.path());
    EXPECT_FALSE(prepared.compiled.ok);
    EXPECT_FALSE(prepared.compiled.error.empty());
    EXPECT_TRUE(prepared.review.empty());
}

}  // namespace
}  // namespace cardenor::test
