#include <atomic>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "wirelay/RPCEngine.h"

namespace {

// Items posted from several threads onto the dispatcher strand never overlap, and the items
// of one poster run in the order it posted them.
TEST(DispatcherStrand, RunsPostedItemsOneAtATimeInOrder) {
    net::RPCEngine engine;
    engine.init("[app]\nio_threads=4\n");
    auto strand = engine.getDisPatcherStrand();
    ASSERT_TRUE(strand);

    constexpr int POSTERS = 4, ITEMS = 2000;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::vector<int>> seen(POSTERS);  // written only on the strand
    std::vector<std::thread> posters;
    for (int p = 0; p < POSTERS; ++p) {
        posters.emplace_back([&, p]() {
            for (int i = 0; i < ITEMS; ++i) {
                boost::asio::post(*strand, [&, p, i]() {
                    if (inside.fetch_add(1) != 0) overlap = true;
                    seen[p].push_back(i);
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& t : posters) t.join();
    engine.postAndWait([] {});
    engine.stop();

    EXPECT_FALSE(overlap);
    for (int p = 0; p < POSTERS; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(ITEMS));
        for (int i = 0; i < ITEMS; ++i) ASSERT_EQ(seen[p][i], i) << "poster " << p;
    }
}

// post never runs the item inside the posting call, even from a strand handler.
TEST(DispatcherStrand, PostFromTheStrandRunsLater) {
    net::RPCEngine engine;
    engine.init("[app]\nio_threads=0\n");
    auto strand = engine.getDisPatcherStrand();
    std::vector<int> order;
    engine.postAndWait([&]() {
        boost::asio::post(*strand, [&]() { order.push_back(2); });
        order.push_back(1);
    });
    engine.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    engine.stop();
}

}  // namespace
