#pragma once
// Records the expressions of the assertion reports made while it lives, instead of printing them.
#include "Platform/runtime/Assert.h"

#include <string>
#include <vector>

namespace KilnTest
{
    struct AssertionRecorder
    {
        AssertionRecorder()
        {
            Plat::Runtime::SetAssertionHandler([this](const Plat::Runtime::AssertionReport& aReport) { myExpressions.push_back(aReport.expression); });
        }
        ~AssertionRecorder() { Plat::Runtime::SetAssertionHandler({}); }
        AssertionRecorder(const AssertionRecorder&) = delete;
        AssertionRecorder& operator=(const AssertionRecorder&) = delete;

        std::vector<std::string> myExpressions;
    };
}
