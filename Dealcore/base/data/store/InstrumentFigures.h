#pragma once
// InstrumentFigures: beside an instrument index, a small copy of the members of each record that
// a walk over an instrument's records reads, in the records' key order. A walk then reads a few
// contiguous bytes a record instead of the record itself (a record is about a kilobyte, and an
// instrument's records lie scattered over the heap). The index keeps it as it places and drops
// records (`PositionIndex`), so it is as fresh as the index: a record changed in place is read
// again when it is filed again or told as changed.
//
// F: a copyable value with `static bool read(const IDataPtr& record, F& out)` (false for a record
// it does not copy) and `operator==`. Not thread-safe: the store calls it under its own lock.
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "recstore/IData.h"

namespace zavodurez {

class FigureKeeper {
public:
    typedef std::pair<std::string, std::string> InstrumentKey;  // (market, code)

    virtual ~FigureKeeper() = default;
    // The record filed under `key` holds the instrument (its figures read again).
    virtual void put(const InstrumentKey& instrument, const std::string& key, const IDataPtr& record) = 0;
    virtual void drop(const InstrumentKey& instrument, const std::string& key) = 0;
    virtual void clear() = 0;
    // An empty keeper of the same figures.
    virtual std::unique_ptr<FigureKeeper> emptyCopy() const = 0;
    // The first instrument whose figures differ from `fresh`'s, as a text; empty when none does.
    virtual std::string differenceFrom(FigureKeeper& fresh) = 0;
};

template <class F>
class InstrumentFigures : public FigureKeeper {
public:
    typedef std::vector<F> Figures;
    typedef boost::shared_ptr<const Figures> Snapshot;

    // The instrument's figures in key order, as they stand: a later change copies them first
    // when the snapshot is still held, so a holder keeps what it was given.
    Snapshot of(const InstrumentKey& instrument) {
        typename std::map<InstrumentKey, Instrument>::iterator it = m_instruments.find(instrument);
        if (it == m_instruments.end() || !merged(it)) return none();
        return it->second.figures;
    }
    // Visits every instrument's figures, in the instruments' order: visit(instrument, figures).
    template <class Visit>
    void forEach(Visit visit) {
        for (typename std::map<InstrumentKey, Instrument>::iterator it = m_instruments.begin();
             it != m_instruments.end();) {
            typename std::map<InstrumentKey, Instrument>::iterator next = std::next(it);
            if (merged(it)) visit(it->first, *it->second.figures);
            it = next;
        }
    }

    void put(const InstrumentKey& instrument, const std::string& key, const IDataPtr& record) override {
        F figures;
        if (!record || !F::read(record, figures)) {
            drop(instrument, key);
            return;
        }
        Instrument& in = m_instruments[instrument];
        if (!in.figures) in.figures = boost::make_shared<Figures>();
        // A rebuild files in key order: most keys then go at the end.
        if (in.pending.empty() && (in.keys.empty() || in.keys.back() < key)) {
            in.keys.push_back(key);
            writable(in).push_back(figures);
            return;
        }
        const size_t place = placeOf(in, key);
        if (place != NOT_HELD) {
            if (!in.pending.empty()) in.pending.erase(key);  // dropped, then filed again
            if (!((*in.figures)[place] == figures)) writable(in)[place] = figures;
            return;
        }
        in.pending[key] = Pending{true, figures};
        settleIfMany(in);
    }

    void drop(const InstrumentKey& instrument, const std::string& key) override {
        typename std::map<InstrumentKey, Instrument>::iterator it = m_instruments.find(instrument);
        if (it == m_instruments.end()) return;
        Instrument& in = it->second;
        if (placeOf(in, key) == NOT_HELD) {
            in.pending.erase(key);
        } else if (in.keys.size() == 1 && in.pending.empty()) {
            m_instruments.erase(it);
            return;
        } else {
            in.pending[key] = Pending{false, F()};
        }
        settleIfMany(in);
    }

    void clear() override { m_instruments.clear(); }

    std::unique_ptr<FigureKeeper> emptyCopy() const override {
        return std::unique_ptr<FigureKeeper>(new InstrumentFigures<F>());
    }

    std::string differenceFrom(FigureKeeper& other) override {
        InstrumentFigures<F>* fresh = dynamic_cast<InstrumentFigures<F>*>(&other);
        if (!fresh) return "figures of another kind";
        settleAll();
        fresh->settleAll();
        typename std::map<InstrumentKey, Instrument>::const_iterator i = m_instruments.begin();
        typename std::map<InstrumentKey, Instrument>::const_iterator j = fresh->m_instruments.begin();
        for (; i != m_instruments.end() && j != fresh->m_instruments.end(); ++i, ++j) {
            if (i->first != j->first) break;
            if (i->second.keys != j->second.keys) return "keys of " + i->first.first + " " + i->first.second;
            if (*i->second.figures != *j->second.figures)
                return "figures of " + i->first.first + " " + i->first.second;
        }
        if (i == m_instruments.end() && j == fresh->m_instruments.end()) return std::string();
        const InstrumentKey& which = i != m_instruments.end() ? i->first : j->first;
        return "instrument " + which.first + " " + which.second + " held by one of the copies only";
    }

private:
    static const size_t NOT_HELD = static_cast<size_t>(-1);
    // Changes not yet merged into the ordered figures: new keys, and drops of merged ones.
    struct Pending {
        bool held;
        F figures;
    };
    struct Instrument {
        std::vector<std::string> keys;       // in order, beside the figures
        boost::shared_ptr<Figures> figures;  // never null once placed
        // A new key waits here until the figures are read (or many wait): an insertion into
        // the middle of the ordered figures costs what the instrument holds.
        std::map<std::string, Pending> pending;
    };

    static size_t placeOf(const Instrument& in, const std::string& key) {
        const std::vector<std::string>::const_iterator at = std::lower_bound(in.keys.begin(), in.keys.end(), key);
        return at != in.keys.end() && *at == key ? static_cast<size_t>(at - in.keys.begin()) : NOT_HELD;
    }
    static Figures& writable(Instrument& in) {
        // Only look-ups under the store's lock hand out snapshots: a count read as more than one
        // at worst copies once for nothing.
        if (in.figures.use_count() > 1) in.figures = boost::make_shared<Figures>(*in.figures);
        return *in.figures;
    }
    static const Snapshot& none() {
        static const Snapshot empty = boost::make_shared<const Figures>();
        return empty;
    }

    // Merges the pending changes into the ordered figures, in one pass over both.
    static void settle(Instrument& in) {
        if (in.pending.empty()) return;
        std::vector<std::string> keys;
        boost::shared_ptr<Figures> figures = boost::make_shared<Figures>();
        keys.reserve(in.keys.size() + in.pending.size());
        figures->reserve(in.keys.size() + in.pending.size());
        size_t i = 0;
        typename std::map<std::string, Pending>::iterator p = in.pending.begin();
        while (i < in.keys.size() || p != in.pending.end()) {
            if (p == in.pending.end() || (i < in.keys.size() && in.keys[i] < p->first)) {
                keys.push_back(std::move(in.keys[i]));
                figures->push_back((*in.figures)[i]);
                ++i;
                continue;
            }
            const bool replaces = i < in.keys.size() && in.keys[i] == p->first;
            if (p->second.held) {
                keys.push_back(p->first);
                figures->push_back(p->second.figures);
            }
            if (replaces) ++i;
            ++p;
        }
        in.keys.swap(keys);
        in.figures = figures;
        in.pending.clear();
    }
    // Many waiting changes are merged at once, so that what waits stays small beside what is
    // merged: each change then costs a constant share of a merge.
    static void settleIfMany(Instrument& in) {
        if (in.pending.size() > PENDING_SLACK + in.keys.size() / 4) settle(in);
    }
    // Merged; false (and the instrument gone) when nothing is left of it.
    bool merged(typename std::map<InstrumentKey, Instrument>::iterator it) {
        settle(it->second);
        if (!it->second.keys.empty()) return true;
        m_instruments.erase(it);
        return false;
    }
    void settleAll() {
        for (typename std::map<InstrumentKey, Instrument>::iterator it = m_instruments.begin();
             it != m_instruments.end();) {
            typename std::map<InstrumentKey, Instrument>::iterator next = std::next(it);
            merged(it);
            it = next;
        }
    }

    static const size_t PENDING_SLACK = 64;
    std::map<InstrumentKey, Instrument> m_instruments;
};

}  // namespace zavodurez
