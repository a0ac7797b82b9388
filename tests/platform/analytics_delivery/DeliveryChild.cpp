// A stand-in for a game that keeps accepting events while its collector is unreachable:
//   analytics_delivery_child QUEUE_FILE COLLECTOR_URL
// Enqueues events "0", "1", … without end and prints "stored N" whenever the worker has
// committed more of them, so a test can kill it with SIGKILL at a known point.
#include "platform/analytics_delivery/AnalyticsDelivery.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    using namespace platform::analytics_delivery;
    if (argc != 3) {
        std::fprintf(stderr, "usage: analytics_delivery_child QUEUE_FILE COLLECTOR_URL\n");
        return 2;
    }
    DeliveryOptions options;
    options.queueFile = argv[1];
    options.collectorUrl = argv[2];
    options.sendDelay = std::chrono::milliseconds(10);
    options.initialBackoff = std::chrono::milliseconds(10);
    options.maxBackoff = std::chrono::milliseconds(50);
    AnalyticsDelivery delivery(options);
    delivery.Start();
    std::uint64_t reported = 0;
    for (int i = 0;; ++i) {
        delivery.Enqueue(std::to_string(i), "{\"name\":\"Event_" + std::to_string(i) + "\"}");
        const std::uint64_t stored = delivery.stats().stored;
        if (stored != reported) {
            reported = stored;
            std::printf("stored %llu\n", static_cast<unsigned long long>(stored));
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
