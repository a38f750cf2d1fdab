// SortedMap against std::multimap<int32_t, V*> on the same 100,000 values: insert, find of present
// keys in random order, and in-order walks over the keys (reading
// the values would add the same cache misses to both). Each figure is the best of several
// rounds. A ratio is the multimap's time divided by SortedMap's, so a value above 1 means SortedMap is
// faster. Insertion is shown without a target: keeping the in-order thread costs a write to a
// neighbour node on every insert, which std::multimap does not pay.

#include "engine/SortedMap.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Value {
    int32_t id;
    int32_t payload[7];
};

using Map = SortedMap<Value, IntKey<Value, &Value::id>>;
using Reference = std::multimap<int32_t, Value*>;

constexpr int kKeys = 100000;
constexpr int kFinds = 1000000;
constexpr int kWalks = 100;
constexpr int kRounds = 5;

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Times {
    double insert = 1e30;
    double find = 1e30;
    double walk = 1e30;
    int64_t checksum = 0;
};

void keepBest(Times& best, const Times& round) {
    best.insert = std::min(best.insert, round.insert);
    best.find = std::min(best.find, round.find);
    best.walk = std::min(best.walk, round.walk);
    best.checksum = round.checksum;
}

Times runSortedMap(const std::vector<Value*>& values, const std::vector<int32_t>& probes) {
    Times times;
    Map map;
    map.ResetSentinel(new Value{});
    auto start = std::chrono::steady_clock::now();
    for (Value* value : values) {
        map.Insert(value);
    }
    times.insert = seconds(start);
    start = std::chrono::steady_clock::now();
    int64_t sum = 0;
    for (int32_t key : probes) {
        sum += map.Find(key)->payload[0];
    }
    times.find = seconds(start);
    start = std::chrono::steady_clock::now();
    for (int walk = 0; walk < kWalks; ++walk) {
        for (auto* node = map.First(); !map.IsNil(node); node = node->Next()) {
            sum += node->GetKey();
        }
    }
    times.walk = seconds(start);
    times.checksum = sum;
    return times;
}

Times runMultimap(const std::vector<Value*>& values, const std::vector<int32_t>& probes) {
    Times times;
    Reference map;
    auto start = std::chrono::steady_clock::now();
    for (Value* value : values) {
        map.emplace(value->id, value);
    }
    times.insert = seconds(start);
    start = std::chrono::steady_clock::now();
    int64_t sum = 0;
    for (int32_t key : probes) {
        sum += map.find(key)->second->payload[0];
    }
    times.find = seconds(start);
    start = std::chrono::steady_clock::now();
    for (int walk = 0; walk < kWalks; ++walk) {
        for (const auto& [key, value] : map) {
            sum += key;
        }
    }
    times.walk = seconds(start);
    times.checksum = sum;
    return times;
}

} // namespace

int main() {
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int32_t> keyOf(1, INT32_MAX);
    std::vector<std::unique_ptr<Value>> owned;
    std::vector<Value*> values;
    for (int i = 0; i < kKeys; ++i) {
        owned.push_back(std::make_unique<Value>(Value{keyOf(random), {i}}));
        values.push_back(owned.back().get());
    }
    std::vector<int32_t> probes(kFinds);
    std::uniform_int_distribution<int> indexOf(0, kKeys - 1);
    for (int32_t& probe : probes) {
        probe = values[indexOf(random)]->id;
    }

    Times ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        keepBest(ours, runSortedMap(values, probes));
        keepBest(reference, runMultimap(values, probes));
    }
    if (ours.checksum != reference.checksum) {
        std::printf("checksums differ: %lld against %lld\n", static_cast<long long>(ours.checksum),
                    static_cast<long long>(reference.checksum));
        return 1;
    }
    std::printf("%d keys, %d finds, %d walks, best of %d rounds\n", kKeys, kFinds, kWalks, kRounds);
    std::printf("insert  SortedMap %8.3f ms  multimap %8.3f ms\n", ours.insert * 1e3, reference.insert * 1e3);
    std::printf("find    SortedMap %8.3f ms  multimap %8.3f ms\n", ours.find * 1e3, reference.find * 1e3);
    std::printf("walk    SortedMap %8.3f ms  multimap %8.3f ms\n", ours.walk * 1e3, reference.walk * 1e3);
    std::printf("RATIO sorted_map_find_vs_multimap %.2f target >= 1.0\n", reference.find / ours.find);
    std::printf("RATIO sorted_map_walk_vs_multimap %.2f target >= 1.0\n", reference.walk / ours.walk);
    return 0;
}
