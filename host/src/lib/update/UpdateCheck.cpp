/*
 * Asks the configured endpoints for a release manifest and decides whether it is an update for the
 * running version. Each address is filled in, fetched through the caller's function and sorted
 * into one of four outcomes, which steer the loop. The first manifest read ends the loop, and only
 * then are versions compared and a download chosen.
 */
#include "UpdateCheck.h"

namespace Cbt {

namespace {

    void replace_all(std::string& text, std::string_view from, std::string_view to)
    {
        // The search resumes after the inserted text, so a replacement that contains `from` cannot
        // loop forever.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

}

nlohmann::json UpdateRecord::to_json(std::uint64_t rid) const
{
    // A missing date or body is sent as null, so the keys are there either way. The chosen
    // download is left out.
    return {
        { "rid", rid },
        { "currentVersion", current_version },
        { "version", version },
        { "date", date ? nlohmann::json(*date) : nlohmann::json(nullptr) },
        { "body", body ? nlohmann::json(*body) : nlohmann::json(nullptr) },
        { "rawJson", raw_json },
    };
}

std::string fill_endpoint_placeholders(std::string_view endpoint, std::string_view current_version, UpdateTarget const& target)
{
    std::string const target_name = target.operating_system + "-" + target.processor;
    std::pair<std::string_view, std::string_view> const values[] = {
        { "current_version", current_version },
        { "target", target_name },
        { "arch", target.processor },
        { "bundle_type", installer_kind_name(target.installer_kind) },
    };
    std::string filled(endpoint);
    for (auto const& [name, value] : values) {
        replace_all(filled, "{{" + std::string(name) + "}}", value);
        replace_all(filled, "%7B%7B" + std::string(name) + "%7D%7D", value);
    }
    return filled;
}

EndpointOutcome read_endpoint_answer(EndpointAnswer const& answer)
{
    // Tested before the range below, which would otherwise take 204 as a success with a body to
    // parse.
    if (answer.status == 204)
        return { EndpointOutcome::Kind::NoUpdate, {}, {} };
    if (answer.status < 200 || answer.status > 299)
        return { EndpointOutcome::Kind::NextEndpoint, {}, {} };
    auto manifest = parse_release_manifest(answer.body);
    if (manifest.is_error())
        return { EndpointOutcome::Kind::Failed, {}, manifest.release_error() };
    return { EndpointOutcome::Kind::Manifest, manifest.release_value(), {} };
}

Result<std::optional<UpdateRecord>> decide_update(ReleaseManifest const& manifest, std::string_view current_version, UpdateTarget const& target, Downgrades downgrades)
{
    auto const current = TRY(SemanticVersion::parse(current_version));
    auto const order = compare_precedence(manifest.version, current);
    // Equal precedence is not an update in either mode, so 1.2.0+2 is not offered to 1.2.0+1. With
    // 1.3.0 running, 1.2.0 is wanted only when downgrades are allowed.
    bool const wanted = downgrades == Downgrades::Allowed ? order != 0 : order > 0;
    if (!wanted)
        return std::optional<UpdateRecord> {};

    // Looked up only once the version is wanted, so a manifest without this platform is no error
    // for a copy that needs no update.
    auto const keys = platform_keys(target);
    auto download = TRY(find_release_download(manifest, keys));
    return std::optional<UpdateRecord> { UpdateRecord {
        .current_version = std::string(current_version),
        .version = manifest.version_text,
        .date = manifest.pub_date,
        .body = manifest.notes,
        .raw_json = manifest.raw_json,
        .download = std::move(download),
    } };
}

Result<std::optional<UpdateRecord>> check_for_update(UpdateCheckSettings const& settings, EndpointFetch const& fetch)
{
    std::optional<ReleaseManifest> manifest;
    std::optional<Error> remembered;
    for (auto const& endpoint : settings.endpoints) {
        auto answer = fetch(fill_endpoint_placeholders(endpoint, settings.current_version, settings.target));
        if (answer.is_error()) {
            // Replaces an earlier error, so the last one is reported.
            remembered = answer.release_error();
            continue;
        }
        auto outcome = read_endpoint_answer(answer.value());
        // Ends the whole check without an update, even if an earlier endpoint failed.
        if (outcome.kind == EndpointOutcome::Kind::NoUpdate)
            return std::optional<UpdateRecord> {};
        // The loop goes on after this, so a later endpoint can still supply a manifest.
        if (outcome.kind == EndpointOutcome::Kind::Failed)
            remembered = std::move(outcome.error);
        if (outcome.kind == EndpointOutcome::Kind::Manifest) {
            // A later endpoint that answers well outweighs an earlier one that failed.
            manifest = std::move(outcome.manifest);
            remembered.reset();
            break;
        }
    }
    // An answer outside 2xx leaves the remembered error in place: a failed fetch followed by a 404
    // reports the failed fetch.
    if (remembered)
        return std::move(*remembered);
    // Reached without a manifest when there are no endpoints or all of them answered outside 2xx.
    if (!manifest)
        return Error::unavailable("Could not fetch a valid release JSON from the remote");
    return decide_update(*manifest, settings.current_version, settings.target, settings.downgrades);
}

}
