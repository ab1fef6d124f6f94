/*
 * Checks which arguments yield an answer text and which an empty optional.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace vornel::app {
namespace {

TEST(CommandLineAnswer, OnlyTheTwoQuestionsAreAnswered) {
  EXPECT_EQ(command_line_answer({"--version"})->text, "vornel 1.1\n");
  // The question counts even behind another argument.
  EXPECT_TRUE(command_line_answer({"-x", "--help"})->text.starts_with("Usage: vornel"));
  EXPECT_FALSE(command_line_answer({}).has_value());
  // Matching is exact, in case and dashes too.
  EXPECT_FALSE(command_line_answer({"-h", "--Help", "--version=1", "help"}).has_value());
}

}  // namespace
}  // namespace vornel::app
