/*
 * Pins down the byte format of frames, each a single BSON document, and the decoder's answer to
 * good, partial and damaged input. Encoded frames are compared byte for byte with documents built
 * by the BSON library, so the encoder is held to an outside reference and not just to its own
 * decoder. Small helpers make a sample frame and damage one spot in it. The tests hand the bytes
 * to the decoder with a size bound, then check the status, the bytes consumed and the fields.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "WireTestUtil.h"
#include "wirelay/WireFrame.h"

#include <mongo/bson/bson_validate.h>

using namespace net;

namespace {

// The damaging helpers below search this frame for the default name and for the keys name, body
// and code, so a change here must keep those findable. The body takes 39 bytes: 4 for its length,
// 17 for each of the two fields and 1 for the closing zero.
std::string sampleFrame(long long seq = 42, const std::string& name = "subscribeByCount") {
    NetPackage pkg(seq, PACKAGE_SUBSCRIBE);
    pkg.setName(name);
    pkg.setBody(BSON("platform_id" << 7 << "code" << "600000"));
    return pkg.encode();
}

// The length is passed explicitly because BSON contains zero bytes, at which a plain C string
// would end.
std::string docBytes(const bson::BSONObj& o) { return std::string(o.objdata(), o.objsize()); }

TEST(WireFrame, RoundTripKeepsEveryField) {
    // 1LL << 40 does not fit in 32 bits: a sequence number cut to its low half would come back as
    // 0.
    NetPackage pkg(1LL << 40, PACKAGE_REPLY, 2);
    pkg.setName("x");
    pkg.setReply(ANSWER_ERROR, BSON("error" << "not logined"));
    const std::string frame = pkg.encode();
    EXPECT_EQ(pkg.size(), static_cast<int>(frame.size()));

    NetPackage out;
    DecodeResult r = WireFrame::decode(frame.data(), frame.size(), DEFAULT_MAX_FRAME_BYTES, out);
    ASSERT_EQ(r.status, DECODE_OK) << r.error;
    EXPECT_EQ(r.consumed, frame.size());
    EXPECT_EQ(out.seq(), 1LL << 40);
    EXPECT_EQ(out.kind(), PACKAGE_REPLY);
    EXPECT_EQ(out.mode(), 2);
    EXPECT_EQ(out.name(), "x");
    // setReply() stores the code and the document in the body as "status" and "params", so they
    // are read back from there.
    EXPECT_EQ(out.body()["status"].numberInt(), ANSWER_ERROR);
    EXPECT_EQ(out.body()["params"].Obj()["error"].str(), "not logined");
}

// What the BSON library itself writes for a frame: the form every peer decodes.
std::string libraryFrame(long long seq, int kind, const std::string& name, int mode, const bson::BSONObj& body) {
    // Field order and number types count in a byte comparison: seq goes out as a 64-bit integer,
    // kind and mode as 32-bit ones.
    return docBytes(BSON("seq" << seq << "kind" << kind << "name" << name << "mode" << mode << "body" << body));
}

TEST(WireFrame, FramesAreWrittenAsTheBsonLibraryWritesThem) {
    const bson::BSONObj quote = BSON("code" << "600000" << "last" << 10.5 << "volume" << 123456789LL);
    // With its closing zero the name is 301 bytes long, 0x012D, so its length field needs more
    // than one non-zero byte.
    const std::string longName(300, 'n');
    struct Case {
        const char* what;
        long long seq;
        int kind;
        std::string name;
        int mode;
        bson::BSONObj body;
    };
    // The name with a zero inside is built with an explicit length of 3; without it the string
    // would stop after "a".
    const Case cases[] = {
        {"request", 7, PACKAGE_REQUEST, "queryOrders", 0, BSON("account" << "A1")},
        {"notification, mode 2", 0, PACKAGE_NOTIFICATION, "onMarketStatus", 2, quote},
        {"empty name and body", -1, PACKAGE_PING, "", 0, bson::BSONObj()},
        {"long name, large sequence number", 1LL << 62, PACKAGE_SUBSCRIBE, longName, 1, quote},
        {"name with a zero inside", 3, PACKAGE_REQUEST, std::string("a\0b", 3), 0, quote},
    };
    // encodeTo() must replace what the string holds, not append to it. One string serves all the
    // cases, so a short frame after the long name would also show leftover bytes.
    std::string out = "left over from before";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WireFrame::encodeTo(out, c.seq, c.kind, c.name, c.mode, c.body);
        EXPECT_EQ(out, libraryFrame(c.seq, c.kind, c.name, c.mode, c.body));
    }
    for (int status : {ANSWER_OK, ANSWER_ERROR}) {
        SCOPED_TRACE(status);
        WireFrame::encodeReplyTo(out, 99, 2, status, quote);
        EXPECT_EQ(out, libraryFrame(99, PACKAGE_REPLY, "", 2, BSON("status" << status << "params" << quote)));
    }
}

TEST(WireFrame, ANewSequenceNumberChangesOnlyThatField) {
    const bson::BSONObj quote = BSON("code" << "600000" << "last" << 10.5);
    std::string frame;
    WireFrame::encodeReplyTo(frame, 1, 2, ANSWER_OK, quote);
    for (long long seq : {2LL, 0LL, -5LL, 1LL << 40}) {
        SCOPED_TRACE(seq);
        // The frame is not rebuilt between rounds; each number overwrites the one before. seq has
        // a fixed width of 8 bytes, so nothing behind it moves, even from -5 to 1LL << 40.
        WireFrame::setSeq(frame, seq);
        EXPECT_EQ(frame, libraryFrame(seq, PACKAGE_REPLY, "", 2, BSON("status" << ANSWER_OK << "params" << quote)));
        NetPackage out;
        ASSERT_EQ(WireFrame::decode(frame.data(), frame.size(), DEFAULT_MAX_FRAME_BYTES, out).status, DECODE_OK);
        EXPECT_EQ(out.seq(), seq);
        EXPECT_EQ(out.body()["params"].Obj()["code"].str(), "600000");
    }
}

TEST(WireFrame, EveryPrefixOfAFrameAsksForMore) {
    const std::string frame = sampleFrame();
    for (std::size_t n = 0; n < frame.size(); ++n) {
        NetPackage out;
        // The buffer holds the whole frame, but just n bytes are offered. Below 4 bytes not even
        // the length is complete; from 4 on it is known and larger than n. Both must ask for more
        // and not count as malformed.
        DecodeResult r = WireFrame::decode(frame.data(), n, DEFAULT_MAX_FRAME_BYTES, out);
        EXPECT_EQ(r.status, DECODE_NEED_MORE) << "prefix " << n;
    }
}

TEST(WireFrame, TwoFramesBackToBackDecodeOneAtATime) {
    const std::string a = sampleFrame(1, "a"), b = sampleFrame(2, "b");
    const std::string both = a + b;
    NetPackage out;
    DecodeResult r = WireFrame::decode(both.data(), both.size(), DEFAULT_MAX_FRAME_BYTES, out);
    ASSERT_EQ(r.status, DECODE_OK);
    // Bytes of the second frame must not be counted, since the caller uses consumed to find where
    // the next frame starts.
    EXPECT_EQ(r.consumed, a.size());
    EXPECT_EQ(out.name(), "a");
    r = WireFrame::decode(both.data() + r.consumed, both.size() - r.consumed, DEFAULT_MAX_FRAME_BYTES, out);
    ASSERT_EQ(r.status, DECODE_OK);
    EXPECT_EQ(out.name(), "b");
}

struct BadFrameCase {
    const char* what;
    std::string bytes;
    // Bound handed to decode(). With 0 no bound is given, and the decoder's own limit still
    // applies.
    std::size_t maxFrame;
    DecodeStatus expected;
};

// Overwrites the leading int32, the document's total length, and leaves the real byte count alone,
// so the two can disagree. The frame must hold at least four bytes.
std::string withLength(std::string frame, std::int32_t len) {
    std::memcpy(&frame[0], &len, 4);
    return frame;
}

std::string lengthOnly(std::int32_t len) { return withLength(std::string(4, '\0'), len); }

std::string corruptTypeByte() {
    std::string f = sampleFrame();
    f[4] = static_cast<char>(0x7e);  // first element's type: no such BSON type
    return f;
}

// The length stays right, so the last byte is the one thing wrong with this frame.
std::string missingTerminator() {
    std::string f = sampleFrame();
    f.back() = 'x';
    return f;
}

// The frame with the int32 that follows the first `field` (its name, zero included) set to v.
std::string withInt32After(std::string frame, const std::string& field, std::int32_t v) {
    // The first match counts, and the field must occur in the frame. After the key of a string the
    // int32 is the string's length; after the key of a nested document it is that document's size.
    const std::size_t at = frame.find(field);
    std::memcpy(&frame[at + field.size()], &v, 4);
    return frame;
}

std::string nameNotTerminated() {
    std::string f = sampleFrame();
    // The name has 16 characters, so offset 16 is its closing zero. Its length field still says
    // 17.
    f[f.find("subscribeByCount") + 16] = 'x';
    return f;
}

// Frames written in another layout than ours are decoded by name, as any peer may write them.
TEST(WireFrame, FramesOfAnotherLayoutDecodeByName) {
    const bson::BSONObj body = BSON("code" << "600000");
    struct Case {
        const char* what;
        std::string bytes;
        int mode;
    };
    // An absent mode must read as 0. The other cases use 3, so a decoder that skipped the field
    // and kept the default would fail.
    const Case cases[] = {
        {"no mode", docBytes(BSON("seq" << 5LL << "kind" << PACKAGE_REQUEST << "name" << "f" << "body" << body)), 0},
        {"body first", docBytes(BSON("body" << body << "mode" << 3 << "name" << "f" << "kind" << PACKAGE_REQUEST << "seq" << 5LL)),
         3},
        {"a field more at the end",
         docBytes(BSON("seq" << 5LL << "kind" << PACKAGE_REQUEST << "name" << "f" << "mode" << 3 << "body" << body << "x" << 1)),
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetPackage out;
        DecodeResult r = WireFrame::decode(c.bytes.data(), c.bytes.size(), DEFAULT_MAX_FRAME_BYTES, out);
        ASSERT_EQ(r.status, DECODE_OK) << r.error;
        EXPECT_EQ(r.consumed, c.bytes.size());
        EXPECT_EQ(out.seq(), 5);
        EXPECT_EQ(out.kind(), PACKAGE_REQUEST);
        EXPECT_EQ(out.name(), "f");
        EXPECT_EQ(out.mode(), c.mode);
        EXPECT_EQ(docBytes(out.body()), docBytes(body));
    }
}

// The decoder's own document check says of every document what the BSON library's says: each
// byte of documents of every element type changed to values that break lengths, types and
// terminators, and every length short of the whole.
TEST(WireFrame, TheDocumentCheckAgreesWithTheLibrarys) {
    // Adds element types that the streamed documents below do not contain.
    bson::BSONObjBuilder others;
    others.appendBinData("bin", 3, bson::BinDataGeneral, "abc");
    others.appendRegex("r", "a.*", "i");
    others.appendMinKey("min");
    others.appendNull("null");
    const bson::BSONObj docs[] = {
        BSON("status" << ANSWER_OK << "params" << BSON("payload" << "600000:10.5:10.49")),
        BSON("d" << 2.5 << "b" << true << "l" << 5LL << "t" << bson::Date_t(7) << "a" << BSON_ARRAY(1 << "x" << BSON("y" << false))),
        others.obj(),
        BSON("deep" << BSON("a" << BSON("b" << BSON("c" << BSON_ARRAY(BSON_ARRAY(1)))))),
        bson::BSONObj(),
    };
    int valid = 0, checked = 0;
    for (const auto& doc : docs) {
        const std::string bytes = docBytes(doc);
        for (std::size_t at = 0; at < bytes.size(); ++at)
            for (int change : {0, 1, 2, 0x7f, 0xff, -1, +1}) {
                std::string b = bytes;
                // -1 and 1 shift the old byte by one; the other values replace it. For the empty
                // document, 05 00 00 00 00, the first byte thus becomes 4 or 6, a length just off
                // the true one.
                b[at] = static_cast<char>(change == -1 || change == +1 ? b[at] + change : change);
                // The second length ends the data right behind the changed byte, so as `at`
                // advances the lengths run from 1 up to the whole document.
                for (std::size_t len : {b.size(), at + 1}) {
                    const bool library = bson::validateBSON(b.data(), len).isOK();
                    ASSERT_EQ(WireFrame::documentValid(b.data(), len), library)
                        << docBytes(doc).size() << "-byte document " << doc.toString() << ", byte " << at << " set to "
                        << static_cast<int>(static_cast<unsigned char>(b[at])) << ", " << len << " bytes";
                    // Some changes write the value already there, such as 0 over a zero byte, so
                    // intact documents are among those counted.
                    valid += library;
                    ++checked;
                }
            }
    }
    // Both verdicts were met.
    EXPECT_GT(valid, 0);
    EXPECT_LT(valid, checked);
}

TEST(WireFrame, ReplyPartsAreFoundInAnyOrderAndOfAnyNumberType) {
    const bson::BSONObj params = BSON("i" << 7);
    struct Case {
        const char* what;
        bson::BSONObj body;
        bool found;
        int status;
    };
    const Case cases[] = {
        {"as written", BSON("status" << ANSWER_ERROR << "params" << params), true, ANSWER_ERROR},
        {"params first", BSON("params" << params << "status" << ANSWER_ERROR), true, ANSWER_ERROR},
        {"status as a double", BSON("status" << 1.0 << "params" << params), true, 1},
        {"status as a long", BSON("status" << 1LL << "params" << params), true, 1},
        {"no params", BSON("status" << ANSWER_OK), false, 0},
        {"no status", BSON("params" << params), false, 0},
        {"params not a document", BSON("status" << ANSWER_OK << "params" << 3), false, 0},
        {"empty", bson::BSONObj(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value no case expects, so a status that was never written shows up as a mismatch.
        int status = -100;
        bson::BSONObj got;
        ASSERT_EQ(WireFrame::replyParts(c.body, status, got), c.found);
        // After a false result neither output is examined; the test promises nothing about them.
        if (!c.found) continue;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(docBytes(got), docBytes(params));
    }
}

TEST(WireFrame, AFrameOfExactlyTheLimitDecodes) {
    const std::string f = wiretest::paddedFrame(MAX_FRAME_BYTES_LIMIT);
    ASSERT_EQ(f.size(), MAX_FRAME_BYTES_LIMIT);
    NetPackage out;
    // The limit is inclusive: this size passes, and one byte more is refused in the table of the
    // next test.
    DecodeResult r = WireFrame::decode(f.data(), f.size(), DEFAULT_MAX_FRAME_BYTES, out);
    ASSERT_EQ(r.status, DECODE_OK) << r.error;
    EXPECT_EQ(r.consumed, f.size());
    EXPECT_EQ(out.name(), "echo");
}

// The announced length is judged before the rest is waited for: 0x7fffffff with 8 bytes present
// gives DECODE_TOO_LARGE, not DECODE_NEED_MORE. Otherwise a receiver would go on collecting bytes
// for a frame it must refuse anyway.
TEST(WireFrame, MalformedOrOversizedFramesAreRefused) {
    const std::string good = sampleFrame();
    // "hell" read as a little-endian int32 is 0x6C6C6568, or 1819043176, hence too large. A
    // negative length is malformed instead, and so is 4, because the smallest document takes 5
    // bytes. A length of 12 cuts into seq: 4 bytes of length, 1 of type and 4 of key leave room
    // for 3 of its 8 value bytes. The garbage case supplies all 16 bytes it announces, so it
    // cannot pass as incomplete.
    const BadFrameCase cases[] = {
        {"text read as a huge length", std::string("hello world, this is no frame"), DEFAULT_MAX_FRAME_BYTES,
         DECODE_TOO_LARGE},
        {"small length, garbage document", lengthOnly(16) + std::string(12, '\xff'), DEFAULT_MAX_FRAME_BYTES,
         DECODE_MALFORMED},
        {"negative length", withLength(good, -20), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"length below an empty document", withLength(good, 4), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"length cuts the document", withLength(good, 12), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"unknown element type", corruptTypeByte(), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"no terminating zero", missingTerminator(), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"name's length past the frame", withInt32After(good, std::string("name\0", 5), 1000), DEFAULT_MAX_FRAME_BYTES,
         DECODE_MALFORMED},
        {"name's length zero", withInt32After(good, std::string("name\0", 5), 0), DEFAULT_MAX_FRAME_BYTES,
         DECODE_MALFORMED},
        {"name without its terminating zero", nameNotTerminated(), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"body's length short of the frame", withInt32After(good, std::string("body\0", 5), 10), DEFAULT_MAX_FRAME_BYTES,
         DECODE_MALFORMED},
        {"bad string inside the body", withInt32After(good, std::string("code\0", 5), 1000), DEFAULT_MAX_FRAME_BYTES,
         DECODE_MALFORMED},
        {"valid BSON without package fields", docBytes(BSON("a" << 1)), DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"seq of the wrong type", docBytes(BSON("seq" << "1" << "kind" << 1 << "name" << "f" << "body" << bson::BSONObj())),
         DEFAULT_MAX_FRAME_BYTES, DECODE_MALFORMED},
        {"above the bound", good, good.size() - 1, DECODE_TOO_LARGE},
        {"huge announced length, few bytes", withLength(std::string(8, '\0'), 0x7fffffff), DEFAULT_MAX_FRAME_BYTES,
         DECODE_TOO_LARGE},
        // The bound given never lifts the decoder above the record format's largest document.
        {"valid package one byte above the limit, larger bound given", wiretest::paddedFrame(MAX_FRAME_BYTES_LIMIT + 1),
         4 * MAX_FRAME_BYTES_LIMIT, DECODE_TOO_LARGE},
        {"valid package one byte above the limit, no bound given", wiretest::paddedFrame(MAX_FRAME_BYTES_LIMIT + 1), 0,
         DECODE_TOO_LARGE},
    };
    for (const auto& c : cases) {
        NetPackage out;
        DecodeResult r = WireFrame::decode(c.bytes.data(), c.bytes.size(), c.maxFrame, out);
        EXPECT_EQ(r.status, c.expected) << c.what;
        // A refusal must carry an explanation. The status check above does not stop the loop, so
        // one wrong case does not hide the later ones.
        if (r.status != DECODE_OK && r.status != DECODE_NEED_MORE) {
            EXPECT_FALSE(r.error.empty()) << c.what;
        }
    }
}

}  // namespace
