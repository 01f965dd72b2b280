/*
 * Carries page messages to registered operations and their answers back to the page.
 * handle_message checks the sender, parses the text, checks the grant and then hands the arguments
 * and the Responder to the operation. The operation may answer at once, or pass the Responder to
 * run_on_worker, which does the work on a pool thread and posts the answer to the main loop.
 * ChannelSender is the path for further messages to the page, numbered so that their order can be
 * told.
 */
#include "Bridge.h"

namespace Cbt {

namespace {

    // A page message is small; the bound keeps a runaway page from making the host parse megabytes
    // or recurse without end.
    constexpr std::size_t maximum_message_size = 1024 * 1024;
    constexpr std::size_t maximum_nesting = 64;

}

// Shared by the copies of a Responder. When the last copy goes away unanswered, the destructor
// reports an error, so the caller is not left waiting after an operation drops its Responder.
struct Responder::State {
    Callback callback;
    bool answered { false };

    ~State()
    {
        if (!answered && callback)
            callback(Error::internal("the operation ended without an answer"));
    }
};

Responder::Responder(Callback callback)
    : m_state(std::make_shared<State>())
{
    m_state->callback = std::move(callback);
}

void Responder::answer(Result<std::string> result)
{
    // The first answer wins and later ones are ignored. The flag is set and the callback moved out
    // before the call, so a callback that answers again does nothing.
    if (m_state->answered)
        return;
    m_state->answered = true;
    auto callback = std::move(m_state->callback);
    if (callback)
        callback(std::move(result));
}

// Marks the state as answered without calling back, which also keeps the destructor of State
// silent.
void Responder::never_answer()
{
    m_state->answered = true;
    m_state->callback = nullptr;
}

bool Responder::answered() const { return m_state->answered; }

Result<BridgeMessage> parse_bridge_message(std::string_view text)
{
    if (text.size() > maximum_message_size)
        return Error::invalid_input("the message is too large");

    std::size_t depth = 0;
    bool too_deep = false;
    // Counts open objects and arrays, the outermost object being level 1: level 64 passes and
    // level 65 sets too_deep. From then on the callback returns false, so the parser keeps no more
    // values.
    Json::parser_callback_t const limit_depth = [&](int, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
            if (++depth > maximum_nesting)
                too_deep = true;
        } else if (event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end) {
            --depth;
        }
        return !too_deep;
    };
    // With the last argument false, bad JSON gives a discarded value instead of an exception.
    Json message = Json::parse(text.begin(), text.end(), limit_depth, false);
    // Tested first because a refused nesting leaves the message discarded too, and would otherwise
    // be reported as not being an object.
    if (too_deep)
        return Error::invalid_input("the message is nested too deeply");
    if (message.is_discarded() || !message.is_object())
        return Error::invalid_input("the message is not a JSON object");

    auto const operation = message.find("cmd");
    if (operation == message.end() || !operation->is_string() || operation->get_ref<std::string const&>().empty())
        return Error::invalid_input("the message names no operation");

    Json arguments = Json::object();
    // Missing and null arguments both become an empty object, so operations can rely on getting an
    // object.
    if (auto const found = message.find("args"); found != message.end() && !found->is_null()) {
        if (!found->is_object())
            return Error::invalid_input("the arguments are not a JSON object");
        arguments = std::move(*found);
    }
    return BridgeMessage { operation->get<std::string>(), std::move(arguments) };
}

// Copies of a sender share one counter. Two senders built separately for the same id each count
// from 0, so an operation should build one and copy it.
ChannelSender::ChannelSender(Platform& platform, std::uint64_t id)
    : m_platform(&platform)
    , m_id(id)
    , m_next_sequence(std::make_shared<std::atomic<std::uint64_t>>(0))
{
}

void ChannelSender::send(Json const& message)
{
    // The number is taken on the calling thread, before posting, and starts at 0. The text is also
    // made here, so the posted task holds no reference to the message.
    std::uint64_t const sequence = m_next_sequence->fetch_add(1);
    m_platform->post_to_main_loop([platform = m_platform, id = m_id, sequence, text = message.dump()]() mutable {
        platform->send_channel_message(id, sequence, std::move(text));
    });
}

Bridge::Bridge(OperationGrant const& grant, Platform& platform, WorkerPool& workers)
    : m_grant(grant)
    , m_platform(platform)
    , m_workers(workers)
{
}

// Registering a name again replaces the earlier operation.
void Bridge::register_operation(std::string name, Operation operation)
{
    m_operations[std::move(name)] = std::move(operation);
}

void Bridge::handle_message(BridgeSender const& sender, std::string_view text, Responder responder)
{
    // The sender is checked before the message is even parsed: nothing of a foreign page's text
    // is looked at.
    if (auto checked = m_grant.check_sender(sender); checked.is_error())
        return responder.answer(checked.release_error());

    auto message = parse_bridge_message(text);
    if (message.is_error())
        return responder.answer(message.release_error());

    // Comes before the lookup, so a name outside the grant is refused whether or not it is
    // registered.
    if (auto granted = m_grant.check(sender, message.value().operation); granted.is_error())
        return responder.answer(granted.release_error());

    auto const operation = m_operations.find(message.value().operation);
    if (operation == m_operations.end())
        return responder.answer(Error::unavailable("operation " + message.value().operation + " is not available in this build"));

    // The Responder is moved away here; from now on the operation has to answer.
    operation->second(Invocation { sender, std::move(message.value().arguments), std::move(responder) });
}

Result<ChannelSender> Bridge::channel_argument(Json const& arguments, std::string_view name)
{
    auto const found = arguments.find(name);
    if (found == arguments.end() || !found->is_object())
        return Error::invalid_input("argument " + std::string(name) + " is not a channel");
    auto const id = found->find("__cbtChannel");
    // An unsigned value above the signed 64-bit maximum turns negative in this conversion, so
    // 9223372036854775808 is rejected like -1.
    if (id == found->end() || !id->is_number_integer() || id->get<std::int64_t>() < 0)
        return Error::invalid_input("argument " + std::string(name) + " is not a channel");
    return ChannelSender { m_platform, id->get<std::uint64_t>() };
}

void Bridge::run_on_worker(std::function<Result<Json>()> work, Responder responder)
{
    // The task holds a plain pointer to the platform, which must therefore outlive the queued
    // work. The Responder is copied into it, keeping the shared state alive until the answer.
    m_workers.enqueue([platform = &m_platform, work = std::move(work), responder]() mutable {
        auto result = work();
        Result<std::string> text = result.is_error() ? Result<std::string>(result.release_error()) : Result<std::string>(result.value().dump());
        platform->post_to_main_loop([responder, text = std::move(text)]() mutable {
            responder.answer(std::move(text));
        });
    });
}

}
