// herorescue-analytics-load: many devices sending the game's analytics batches to a collector at
// once, for the load bench (bench/analytics_load.sh) and the deployment tests.
//
//   herorescue-analytics-load --collect URL --corpus FILE [--corpus FILE]... [--devices N]
//       [--batches N] [--events N] [--rate BATCHES_PER_S] [--seconds S] [--spread-addresses]
//       [--prefix TEXT] [--ids FILE]
//
// The corpus is what games accepted (their --events files: one event a line, {"id":…,"name":…,
// "realTime":…,"gameTime":…}). Each device is one thread with a launch token of its own
// (PREFIX + "d" + its number); it sends --batches batches of --events events, taken from the
// corpus in turn from an offset of its own, each event with a fresh id TOKEN-SEQUENCE, in the
// game's batch format ({"id":ID,"event":LINE} a line, POST application/x-ndjson). As a game does,
// a device keeps a batch until it gets a 2xx answer and sends the same body again after a wait
// (100 ms, doubled up to 2 s); an answer cut short or a time-out counts as a failure too.
// --rate paces the batches of all devices together (default: each device sends its next batch
// as soon as the last one is answered). --seconds bounds the run: a device stops when it is over,
// with its batch not delivered. --spread-addresses sends device n from 127.0.0.(n % 250 + 2) and
// on (only for a collector on 127.0.0.1: every 127.x address is this machine), so a limit per
// client address sees many clients. --ids FILE writes the ids of the delivered events.
//
// The collector must be on 127.0.0.0/8. One summary line a figure on stdout:
//   devices batches_delivered events_delivered batches_undelivered attempts failures statuses
//   seconds batches_per_s events_per_s p50_ms p99_ms max_ms
// Exit 0 when every batch was delivered, 1 when some were not, 2 for a bad command line.
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string collect;
    std::vector<std::string> corpusFiles;
    int devices = 1;
    int batches = 10;
    int events = 20;
    double rate = 0;        // batches a second, all devices together; 0: as fast as answered
    double seconds = 60;
    bool spreadAddresses = false;
    std::string prefix = "load";
    std::string idsFile;
};

struct DeviceResult {
    int delivered = 0;
    int undelivered = 0;
    long eventsDelivered = 0;
    long attempts = 0;
    long failures = 0;
    std::map<long, long> statuses;  // 0: no answer
    std::vector<double> answerMs;
    std::vector<std::string> ids;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    auto number = [](const char* text, double low, double high, double& out) {
        char* end = nullptr;
        out = std::strtod(text, &end);
        return end && *end == '\0' && out >= low && out <= high;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        double v = 0;
        if (a == "--collect" && hasValue) o.collect = argv[++i];
        else if (a == "--corpus" && hasValue) o.corpusFiles.push_back(argv[++i]);
        else if (a == "--devices" && hasValue && number(argv[++i], 1, 5000, v)) o.devices = static_cast<int>(v);
        else if (a == "--batches" && hasValue && number(argv[++i], 1, 1e6, v)) o.batches = static_cast<int>(v);
        else if (a == "--events" && hasValue && number(argv[++i], 1, 10000, v)) o.events = static_cast<int>(v);
        else if (a == "--rate" && hasValue && number(argv[++i], 0, 1e6, v)) o.rate = v;
        else if (a == "--seconds" && hasValue && number(argv[++i], 0.1, 3600, v)) o.seconds = v;
        else if (a == "--spread-addresses") o.spreadAddresses = true;
        else if (a == "--prefix" && hasValue) o.prefix = argv[++i];
        else if (a == "--ids" && hasValue) o.idsFile = argv[++i];
        else {
            std::cerr << "herorescue-analytics-load: bad argument " << a << " (see the head of tools/analytics_load.cpp)\n";
            return false;
        }
    }
    if (o.collect.rfind("http://127.", 0) != 0) {
        std::cerr << "herorescue-analytics-load: --collect must be an http://127.x.x.x URL\n";
        return false;
    }
    if (o.corpusFiles.empty()) {
        std::cerr << "herorescue-analytics-load: at least one --corpus FILE is needed\n";
        return false;
    }
    return true;
}

// The corpus events, each as a JSON object; lines that are not one are skipped with a note.
bool LoadCorpus(const std::vector<std::string>& files, std::vector<nlohmann::ordered_json>& out) {
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) {
            std::cerr << "herorescue-analytics-load: cannot read " << file << "\n";
            return false;
        }
        std::string line;
        int skipped = 0;
        while (std::getline(in, line)) {
            auto event = nlohmann::ordered_json::parse(line, nullptr, false);
            if (event.is_object() && event.contains("name")) out.push_back(std::move(event));
            else ++skipped;
        }
        if (skipped > 0) std::cerr << "herorescue-analytics-load: " << file << ": " << skipped << " lines are not events, skipped\n";
    }
    if (out.empty()) std::cerr << "herorescue-analytics-load: the corpus holds no events\n";
    return !out.empty();
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Paces the batches of all devices: the k-th batch may go at start + k / rate.
class Pacer {
public:
    Pacer(double rate, Clock::time_point start) : rate_(rate), start_(start) {}
    void Wait() {
        if (rate_ <= 0) return;
        const long k = next_.fetch_add(1);
        std::this_thread::sleep_until(start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k / rate_)));
    }

private:
    double rate_;
    Clock::time_point start_;
    std::atomic<long> next_{0};
};

void RunDevice(int device, const Options& o, const std::vector<nlohmann::ordered_json>& corpus, Pacer& pacer,
               Clock::time_point deadline, DeviceResult& result) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.undelivered = o.batches;
        return;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    headers = curl_slist_append(headers, "Expect:");
    char address[32];
    std::snprintf(address, sizeof address, "127.0.%d.%d", (device / 250) % 250, device % 250 + 2);
    curl_easy_setopt(curl, CURLOPT_URL, o.collect.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "HeroRescue/load");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    if (o.spreadAddresses) curl_easy_setopt(curl, CURLOPT_INTERFACE, address);

    const std::string token = o.prefix + "d" + std::to_string(device);
    std::size_t next = static_cast<std::size_t>(device) * 7919 % corpus.size();
    long sequence = 0;
    for (int b = 0; b < o.batches; ++b) {
        std::string body;
        std::vector<std::string> ids;
        for (int e = 0; e < o.events; ++e) {
            nlohmann::ordered_json event = corpus[next++ % corpus.size()];
            const std::string id = token + "-" + std::to_string(++sequence);
            event["id"] = id;
            body += "{\"id\":" + nlohmann::json(id).dump() + ",\"event\":" +
                    event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "}\n";
            ids.push_back(id);
        }
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        pacer.Wait();
        bool delivered = false;
        auto wait = std::chrono::milliseconds(100);
        while (Clock::now() < deadline) {
            const auto sent = Clock::now();
            const CURLcode rc = curl_easy_perform(curl);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            long status = 0;
            if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            ++result.attempts;
            ++result.statuses[status];
            if (rc == CURLE_OK) result.answerMs.push_back(ms);
            if (status >= 200 && status <= 299) {
                delivered = true;
                break;
            }
            ++result.failures;
            std::this_thread::sleep_for(wait);
            wait = std::min(wait * 2, std::chrono::milliseconds(2000));
        }
        if (!delivered) {
            result.undelivered = o.batches - b;
            break;
        }
        ++result.delivered;
        result.eventsDelivered += o.events;
        if (!o.idsFile.empty()) result.ids.insert(result.ids.end(), ids.begin(), ids.end());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    std::vector<nlohmann::ordered_json> corpus;
    if (!LoadCorpus(o.corpusFiles, corpus)) return 2;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::vector<DeviceResult> results(static_cast<std::size_t>(o.devices));
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    Pacer pacer(o.rate, start);
    std::vector<std::thread> threads;
    for (int d = 0; d < o.devices; ++d)
        threads.emplace_back(RunDevice, d, std::cref(o), std::cref(corpus), std::ref(pacer), deadline,
                             std::ref(results[static_cast<std::size_t>(d)]));
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    DeviceResult total;
    for (DeviceResult& r : results) {
        total.delivered += r.delivered;
        total.undelivered += r.undelivered;
        total.eventsDelivered += r.eventsDelivered;
        total.attempts += r.attempts;
        total.failures += r.failures;
        for (auto [status, n] : r.statuses) total.statuses[status] += n;
        total.answerMs.insert(total.answerMs.end(), r.answerMs.begin(), r.answerMs.end());
    }
    if (!o.idsFile.empty()) {
        std::ofstream ids(o.idsFile);
        for (const DeviceResult& r : results)
            for (const std::string& id : r.ids) ids << id << '\n';
        if (!ids) std::cerr << "herorescue-analytics-load: cannot write " << o.idsFile << "\n";
    }
    std::string statuses;
    for (auto [status, n] : total.statuses) statuses += (statuses.empty() ? "" : ",") + std::to_string(status) + ":" + std::to_string(n);
    const double maxMs = total.answerMs.empty() ? 0 : *std::max_element(total.answerMs.begin(), total.answerMs.end());
    std::printf("devices %d\nbatches_delivered %d\nevents_delivered %ld\nbatches_undelivered %d\nattempts %ld\nfailures %ld\n"
                "statuses %s\nseconds %.2f\nbatches_per_s %.1f\nevents_per_s %.0f\np50_ms %.2f\np99_ms %.2f\nmax_ms %.2f\n",
                o.devices, total.delivered, total.eventsDelivered, total.undelivered, total.attempts, total.failures,
                statuses.c_str(), seconds, total.delivered / seconds, static_cast<double>(total.eventsDelivered) / seconds,
                Percentile(total.answerMs, 0.50), Percentile(total.answerMs, 0.99), maxMs);
    curl_global_cleanup();
    return total.undelivered == 0 ? 0 : 1;
}
