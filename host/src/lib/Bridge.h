#pragma once

#include "Grant.h"
#include "Platform.h"
#include "Result.h"
#include "WorkerPool.h"

#include <atomic>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace Cbt {

using Json = nlohmann::json;

struct BridgeMessage {
    std::string operation;
    Json arguments;
};

// The page sends {"cmd": <operation name>, "args": <object, optional>} as JSON text.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// A channel the page created and passed as an argument; the page writes it as {"__cbtChannel": id}.
// Safe to use from worker threads: messages are numbered here and handed over on the main loop.
class ChannelSender {
public:
    ChannelSender(Platform&, std::uint64_t id);

    void send(Json const& message);
    std::uint64_t id() const { return m_id; }

private:
    Platform* m_platform;
    std::uint64_t m_id;
    std::shared_ptr<std::atomic<std::uint64_t>> m_next_sequence;
};

struct Invocation {
    BridgeSender sender;
    Json arguments;
    Responder responder;
};

// Routes page messages to native operations after the grant has been checked. An operation runs
// on the main loop; one that waits on the network or the disk moves itself to a worker with
// run_on_worker, whose answer comes back through the main loop.
class Bridge {
public:
    using Operation = std::function<void(Invocation)>;

    Bridge(OperationGrant const&, Platform&, WorkerPool&);

    void register_operation(std::string name, Operation);
    void handle_message(BridgeSender const&, std::string_view message, Responder);

    Result<ChannelSender> channel_argument(Json const& arguments, std::string_view name);
    void run_on_worker(std::function<Result<Json>()> work, Responder);

private:
    OperationGrant const& m_grant;
    Platform& m_platform;
    WorkerPool& m_workers;
    std::map<std::string, Operation, std::less<>> m_operations;
};

}
