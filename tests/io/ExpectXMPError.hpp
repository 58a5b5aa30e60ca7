/*
 * Runs one statement and passes only if it throws XMP_Error with the expected code and exactly the
 * expected text; finishing normally is reported as a failure.
 */
#pragma once
// Checks that a statement raises XMP_Error with the given code and exact text.

#include "sdk/xmp/XMP_Error.hpp"

#include <gtest/gtest.h>

#include <string>

// The loop makes the macro one statement, usable in an unbraced if. Other exception types are not
// caught here, and a mismatch lets the test continue.
#define EXPECT_XMP_ERROR(statement, code, text)                                                    \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << #statement " raised nothing";                                         \
        } catch (const XMP_Error& e_) {                                                            \
            EXPECT_EQ(e_.GetID(), (code)) << e_.GetErrMsg();                                       \
            EXPECT_EQ(std::string(e_.GetErrMsg()), std::string(text));                             \
        }                                                                                          \
    } while (0)
