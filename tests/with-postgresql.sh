#!/bin/sh
# Runs a command against a throwaway PostgreSQL cluster of its own, as root or as a
# normal user: pg_virtualenv makes the cluster in a temporary folder, starts it on a
# free port (TCP on localhost only), sets PGHOST, PGPORT, PGUSER, PGPASSWORD and
# PGDATABASE for the command, and drops the cluster afterwards. Two runs at once may
# pick the same free port; the loser's server does not start and it tries again.
# When no server can be started the command does not run and this fails with the reason.
set -u
if ! command -v pg_virtualenv >/dev/null 2>&1; then
  echo "with-postgresql: pg_virtualenv not found; install postgresql and postgresql-common (scripts/install-deps.sh)" >&2
  exit 1
fi
started=$(mktemp)
trap 'rm -f "$started"' EXIT
for attempt in 1 2 3; do
  rm -f "$started"
  pg_virtualenv -t -o "unix_socket_directories=" -o "listen_addresses=localhost" \
    sh -c 'touch "$0"; exec "$@"' "$started" "$@"
  status=$?
  if [ -e "$started" ]; then exit "$status"; fi
  echo "with-postgresql: the PostgreSQL server did not start (attempt $attempt, exit $status)" >&2
  sleep "$attempt"
done
echo "with-postgresql: no PostgreSQL server could be started; see the messages above" >&2
exit 1
