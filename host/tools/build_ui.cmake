# Builds the UI: installs its locked packages when they are missing or older than the lock file,
# then runs its build, which writes ui/dist.
if(NOT EXISTS ${UI}/node_modules OR ${UI}/package-lock.json IS_NEWER_THAN ${UI}/node_modules)
  execute_process(COMMAND npm --prefix ${UI} ci COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND npm --prefix ${UI} run build COMMAND_ERROR_IS_FATAL ANY)
