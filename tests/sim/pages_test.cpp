// Model 9's ten-page transfer, driven by a master that follows the page rules of the program.
#include "device.h"
#include "requests.h"

#include <gtest/gtest.h>

namespace zenir::sim {
namespace {

using namespace test;

// The master side of the transfer: accepts the wanted page, restarts on the marker, keeps both layers.
struct PageMaster {
    int page_no = 0;
    bool text_drawn = false;
    int restarts = 0;
    GraphicLayer graphic{};
    std::string text = std::string(320, '\0');
    std::vector<int> accepted;

    void take(const Frame& reply) {
        ASSERT_EQ(reply.size(), 247u);
        const std::uint8_t* block = reply.data() + 3;
        const int h = block[0] >> 4, p = block[0] & 0x0F;
        if ((text_drawn && h != 0) || (!text_drawn && h == 1 && page_no > 0)) {
            page_no = 0, text_drawn = false, graphic = {}, ++restarts;
            return;
        }
        if (p != page_no + 1) return;
        page_no = p;
        accepted.push_back(p);
        auto payload = [block](int b) { return block[2 + (b ^ 1)]; };
        if (p <= 8) {
            for (int b = 0; b < 240; ++b)
                graphic[static_cast<std::size_t>((p - 1) * 240 + b)] = payload(b);
        } else {
            text_drawn = true;
            for (int b = 0; b < 160; ++b)
                text[static_cast<std::size_t>((p - 9) * 160 + b)] = static_cast<char>(payload(b));
            if (p == 10) page_no = 8;
        }
    }
};

class Model9Pages : public ::testing::Test {
protected:
    std::chrono::system_clock::time_point t = std::chrono::system_clock::now();
    Device d{{.address = 1, .model = 9, .chart_period_s = 5}, [this] { return t; }};
    PageMaster m;

    void cycles(int n) {
        for (int i = 0; i < n; ++i) {
            m.take(d.handle(read_input(1, 38, 121)));
            d.handle(key_mask(1, 0, m.page_no + 1));
        }
    }
};

TEST_F(Model9Pages, FirstTransferThenTextPagesOnly) {
    cycles(10);
    EXPECT_EQ(m.accepted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m.graphic, d.graphic_layer());
    EXPECT_EQ(m.text, d.chars());
    m.accepted.clear();
    cycles(6);
    EXPECT_EQ(m.accepted, (std::vector<int>{9, 10, 9, 10, 9, 10}));
    EXPECT_EQ(m.restarts, 0);
    EXPECT_FALSE(d.restart_pending());
}

TEST_F(Model9Pages, ChartChangeRaisesTheMarkerUntilPageOneIsAskedFor) {
    cycles(10);
    const GraphicLayer before = d.graphic_layer();
    t += std::chrono::seconds(5);
    m.accepted.clear();
    cycles(1); // the page-9 reply carries the marker: the master starts over and asks for page 1
    EXPECT_EQ(m.restarts, 1);
    EXPECT_TRUE(m.accepted.empty()) << "the restart reply itself is never drawn";
    EXPECT_NE(d.graphic_layer(), before);
    EXPECT_FALSE(d.restart_pending()) << "cleared by the request for page 1";
    cycles(10);
    EXPECT_EQ(m.accepted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m.restarts, 1);
    EXPECT_EQ(m.graphic, d.graphic_layer());
}

TEST_F(Model9Pages, ChartWaitsWhileGraphicPagesAreFetched) {
    cycles(3); // pages 1 to 3 taken, page 4 asked for
    const GraphicLayer before = d.graphic_layer();
    t += std::chrono::seconds(5);
    cycles(4); // pages 4 to 7 come from the same picture
    EXPECT_EQ(d.graphic_layer(), before);
    cycles(1); // page 8 completes the picture; the request for page 9 lets the chart change
    EXPECT_EQ(m.graphic, before);
    EXPECT_EQ(m.restarts, 0);
    EXPECT_NE(d.graphic_layer(), before);
    cycles(1); // the page-9 reply carries the marker and the master starts over
    EXPECT_EQ(m.restarts, 1);
    cycles(10);
    EXPECT_EQ(m.graphic, d.graphic_layer());
}

TEST_F(Model9Pages, MarkerOnlyInThePageFieldsHighHalf) {
    cycles(10);
    t += std::chrono::seconds(5);
    d.refresh();
    const Frame page9 = d.page_block(9);
    EXPECT_EQ(page9[0], 0x19);
    EXPECT_EQ(page9[1], 0x00);
    // Pages out of range are served as page 1.
    d.handle(key_mask(1, 0, 12));
    EXPECT_EQ(d.served_page(), 1);
}

} // namespace
} // namespace zenir::sim
