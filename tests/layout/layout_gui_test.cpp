#include <gtest/gtest.h>
TEST(LayoutGui, Placeholder) {}
