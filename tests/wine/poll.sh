# Sourced by the Wine scripts. poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds;
# false when the deadline passes first.
poll() {
  local secs=$1 end
  shift
  end=$((SECONDS + secs))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}
