// Credit contracts handed to the calculator with numbers no contract has: each is filed as it
// came with one line and enters no sum, so the credit figures stay finite and as they were.
#include <string>

#include <gtest/gtest.h>

#include "kit/calculator/CreditFixture.h"
#include "kit/store/BrokenNumbers.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/StructDes.h"

namespace zavodurez {
namespace {

class CreditContractNumbersTest : public testkit::CreditFixture {};

TEST_F(CreditContractNumbersTest, EveryNumberFieldOfAContractSetBrokenLeavesTheFiguresAsTheyWere) {
    int n = 0;
    for (const FieldDes* f : CStkCompacts::staticStructDes().m_ordered) {
        for (const testkit::BrokenNumber& v : testkit::kBrokenNumbers) {
            CAccountDataPtr store = creditStore("contract-numbers-" + std::to_string(++n));
            subject(store, "SH", "600000", 0.5, 0.08, 0.5, 0.1);
            // A sound open financing contract of 1,000 owed.
            CStkCompactsPtr sound = contract(store, "E1", COMPACT_TYPE_FINANCING, COMPACT_STATUS_OPEN);
            sound->m_nBusinessVol = sound->m_nRealCompactVol = 100;
            sound->m_dBusinessBalance = sound->m_dRealCompactBalance = 1000.0;
            m_calculator->updateCompact(store, sound);
            ASSERT_EQ("", testkit::brokenFigure(store));
            const std::string before = store->getAccountDetail()->toString();

            CStkCompactsPtr broken = boost::dynamic_pointer_cast<CStkCompacts>(sound->copy());
            broken->m_strEntrustNo = "E2";
            if (!testkit::setNumber(*broken, *f, v.value)) continue;
            SCOPED_TRACE(f->name() + " = " + v.name);
            testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
            m_calculator->updateCompact(store, broken);
            m_calculator->calcAccountDetail(store);
            EXPECT_EQ("", testkit::brokenFigure(store));
            EXPECT_LE(log.lines().size(), 1u);
            if (log.lines().size() == 1) {
                // Left out: filed as it came, and the figures are the sound contract's alone.
                EXPECT_EQ(broken, store->getData(CStkCompacts::TYPE_ID, broken->getKey()));
                EXPECT_EQ(before, store->getAccountDetail()->toString());
            }
        }
    }
}

}  // namespace
}  // namespace zavodurez
