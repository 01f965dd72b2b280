# Builds the UI: installs its locked packages through the repository's one install step
# (scripts/lib/npm-ci.sh: only when the installed set differs from the lock file, native modules
# against the installed Node.js's headers, a clear message when it fails), then runs its build,
# which writes ui/dist.
get_filename_component(ROOT ${UI}/.. ABSOLUTE)
execute_process(COMMAND bash ${ROOT}/scripts/lib/npm-ci.sh ${UI} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND npm --prefix ${UI} run build COMMAND_ERROR_IS_FATAL ANY)
