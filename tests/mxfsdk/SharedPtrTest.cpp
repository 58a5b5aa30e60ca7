/*
 * Exercises the reference-counted handle by counting live objects. Each test hands out pointers to
 * Tracked, whose constructor and destructor move an int owned by the test, then compares that int
 * and useCount() after copies, resets, casts and scope ends.
 */
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using MXF::SDK::Templates::SharedPtr;

namespace {

// The counter must outlive the object. The virtual destructor lets a base handle delete a Derived,
// and dynamicCast needs a polymorphic type.
struct Tracked {
    explicit Tracked(int* alive) : alive_(alive) { ++*alive_; }
    virtual ~Tracked() { --*alive_; }
    int* alive_;
};
struct Derived : Tracked {
    using Tracked::Tracked;
};

TEST(SharedPtr, EmptyHandleHasItsOwnCountAndCopiesShareOne)
{
    SharedPtr<Tracked> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_FALSE(empty.owns());
    EXPECT_EQ(empty.useCount(), 1);

    int alive = 0;
    {
        SharedPtr<Tracked> a(new Tracked(&alive));
        SharedPtr<Tracked> b = a;
        EXPECT_EQ(a.useCount(), 2);
        a.reset();
        EXPECT_EQ(alive, 1) << "the copy keeps the object";
        // After reset a holds a new empty state with a count of its own, again 1.
        EXPECT_EQ(a.useCount(), 1);
        EXPECT_EQ(b.useCount(), 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(SharedPtr, NotOwnedObjectSurvivesLastRelease)
{
    int alive = 0;
    // Lives on the stack, so a delete by the handle would be an error.
    Tracked object(&alive);
    { SharedPtr<Tracked> handle(&object, false); }
    EXPECT_EQ(alive, 1);
}

TEST(SharedPtr, BaseAndDerivedHandlesShareTheCount)
{
    int alive = 0;
    SharedPtr<Tracked> base;
    {
        SharedPtr<Derived> derived(new Derived(&alive));
        base = derived;
        EXPECT_EQ(base.useCount(), 2);
        SharedPtr<Derived> back = base.dynamicCast<Derived>();
        EXPECT_EQ(back.get(), derived.get());
        // derived, base and back each hold one reference.
        EXPECT_EQ(base.useCount(), 3);
    }
    EXPECT_EQ(alive, 1);
    base.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SharedPtr, CountsStayExactUnderConcurrentCopies)
{
    int alive = 0;
    SharedPtr<Tracked> shared(new Tracked(&alive));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                SharedPtr<Tracked> copy = shared;
                SharedPtr<Tracked> another = copy;
            }
        });
    // All copies are gone only after the joins, so the count is read then.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared.useCount(), 1);
    shared.reset();
    EXPECT_EQ(alive, 0);
}

} // namespace
