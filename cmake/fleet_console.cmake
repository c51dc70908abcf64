# ---------------------------------------------------------------- the fleet console
# The fleet's web console: its own routes over the board console's gate and folder routes.
kovane_library(kovane_remote_fleet_console src/remote/fleet_console kovane_remote)
