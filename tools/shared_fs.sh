#!/usr/bin/env bash
# A GlusterFS volume served and mounted twice on this one machine, so that
# end-to-end tests can page from two "machines" sharing one installation.
#
#   tools/shared_fs.sh up        serve the volume, mount it twice, print the
#                                two mount points (one a line, client 1 first)
#   tools/shared_fs.sh down      unmount, stop and delete the volume, stop the
#                                server, remove the namespaces and the work dir
#   tools/shared_fs.sh status    say what is up; exit 0 only when all of it is
#   tools/shared_fs.sh run N CMD...
#                                run CMD as client N (1 or 2) does: in that
#                                client's network namespace, in the current
#                                directory
#   tools/shared_fs.sh gluster ARGS...
#                                the gluster command, talking to this
#                                volume's glusterd (e.g. gluster volume set
#                                vornel performance.stat-prefetch off)
#
# The server (glusterd and the volume's bricks) lives in the network namespace
# vornel-srv, at 10.231.0.1 on a bridge; each FUSE client lives in one of its
# own, vornel-c1 at 10.231.0.11 and vornel-c2 at 10.231.0.12, each linked to
# the bridge by a veth pair. No address is added to the host's own network.
# The clients enter only the network namespace: their mounts are made in the
# host's mount namespace, where every process sees both. Each mount is its
# own glusterfs process and its own FUSE superblock, so the two clients keep
# separate caches, as two machines do.
#
# Where network namespaces cannot be made (or VORNEL_SHARED_NETNS=0), all of
# it runs in the host's network namespace instead, the server's address
# added to the host's loopback link (and removed again by `down`): the two
# clients still are two processes with caches of their own, but share the
# host's network.
#
# Everything glusterd keeps (its state, pid files and logs) is under the work
# dir, VORNEL_SHARED_DIR (default /tmp/vornel-shared), not under
# /var/lib/glusterd and /var/log/glusterfs, so that `down` leaves nothing
# behind and a glusterd of the machine's own is left alone. Only the sockets
# of the bricks and of the self-heal daemon go where glusterd always puts
# them, /var/run/gluster/; `down` removes those that this volume's
# processes named.
#
# VORNEL_SHARED_REPLICA=2 (the default) makes a replica-2 volume of two
# bricks, =1 a distribute volume of one brick. The volume has GlusterFS's
# default options, and its clients the default FUSE options, unless
# VORNEL_SHARED_VOLUME_OPTIONS names some ("performance.stat-prefetch=off
# performance.open-behind=off", set before the volume starts) and
# VORNEL_SHARED_CLIENT_OPTIONS gives both clients more arguments
# ("--entry-timeout=0 --attribute-timeout=0").
#
# Every wait is bounded; `up` fails with a message and tears down whatever
# it had set up.
set -euo pipefail

work=${VORNEL_SHARED_DIR:-/tmp/vornel-shared}
volume=vornel
replica=${VORNEL_SHARED_REPLICA:-2}
ns_server=vornel-srv
ns_clients=(vornel-c1 vornel-c2)
server_address=10.231.0.1
client_addresses=(10.231.0.11/24 10.231.0.12/24)
glusterd_port=24007

# Seconds each step may take at most.
glusterd_wait=20
mount_wait=20
command_wait=30
stop_wait=10

say() { echo "shared_fs: $*" >&2; }
fail() { say "$*"; exit 1; }
# Fails with the last lines of the logs named after the message: a failed
# `up` removes the work dir, and its logs with it.
fail_log() {
  local message=$1 log
  shift
  say "$message"
  for log; do
    [ -s "$log" ] || continue
    say "the end of ${log#"$work"/}:"
    tail -n 15 "$log" | sed 's/^/    /' >&2
  done
  exit 1
}

# The work dir as an absolute path without a trailing slash, so that the
# mounts and processes under it are found by prefix.
case $work in
  /*) ;;
  *) work=$PWD/$work ;;
esac
work=${work%/}
if [ -z "$work" ] || [ "$work" = / ]; then fail "VORNEL_SHARED_DIR may not be /"; fi

mount_point() { echo "$work/mnt$1"; }
socket_file() { echo "$work/run/glusterd.socket"; }

# Whether the last `up` ran the clients in namespaces: "netns" or "host".
network_mode() {
  if [ -f "$work/network" ]; then cat "$work/network"; else echo netns; fi
}

# Runs a command in a network namespace, or in the host's one in host mode.
# nsenter enters the network namespace alone, unlike `ip netns exec`, which
# also makes a mount namespace of its own, where a FUSE mount made there
# would be seen by nobody else.
in_namespace() {
  local ns=$1
  shift
  if [ "$(network_mode)" = netns ]; then
    nsenter --net="/run/netns/$ns" -- "$@"
  else
    "$@"
  fi
}

cli() {
  timeout -k 2 "$command_wait" gluster --mode=script --glusterd-sock="$(socket_file)" \
    --log-file="$work/log/cli.log" "$@"
}

# The mount points under the work dir, deepest first, from the kernel's own
# table (a dead FUSE daemon leaves a mount that `mountpoint` cannot stat).
mounts_under_work() {
  awk -v w="$work" '{
      p = $5; gsub(/\\040/, " ", p)
      if (p == w || index(p, w "/") == 1) print length(p) " " p
    }' /proc/self/mountinfo | sort -rn | cut -d ' ' -f 2-
}

# The processes that belong to this volume: every process in one of its
# namespaces, and every gluster process (glusterd, a brick, the self-heal
# daemon or a client: all of them are the one program glusterfsd) whose
# command line names the work dir, which finds them in host mode too.
our_processes() {
  local ns pid
  if [ "$(network_mode)" = netns ]; then
    for ns in "$ns_server" "${ns_clients[@]}"; do
      [ -e "/run/netns/$ns" ] && ip netns pids "$ns" 2>/dev/null
    done
  fi
  for pid in /proc/[0-9]*; do
    pid=${pid#/proc/}
    case $(readlink "/proc/$pid/exe" 2>/dev/null) in
      */glusterfsd) ;;
      *) continue ;;
    esac
    case $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") in
      *"$work"*) echo "$pid" ;;
    esac
  done
  true
}

# Whether every process named is gone (or is a zombie, gone but not reaped).
all_gone() {
  local pid
  for pid; do
    [ -e "/proc/$pid" ] || continue
    [ "$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 1)" = Z ] || return 1
  done
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1 tries
  shift
  for ((tries = seconds * 4; tries > 0; tries--)); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

glusterd_answers() { cli volume list >/dev/null 2>&1; }

# A mount that serves: the FUSE file system is there and its root answers.
mount_serves() {
  local dir=$1
  case $(timeout -k 1 5 stat -f -c %T "$dir" 2>/dev/null) in
    fuse | fuseblk) ;;
    *) return 1 ;;
  esac
  timeout -k 1 5 ls "$dir" >/dev/null 2>&1
}

# Client $1's mount serves, or its glusterfs is gone (no use waiting then).
mount_serves_or_client_gone() {
  local pid
  mount_serves "$(mount_point "$1")" && return 0
  pid=$(cat "$work/run/client$1.pid" 2>/dev/null) || return 1
  ! kill -0 "$pid" 2>/dev/null
}

# A file written through one client reads back through the other.
clients_agree() {
  local token=ready-$$-$RANDOM
  # shellcheck disable=SC2016
  timeout -k 1 5 sh -c 'printf %s "$2" >"$1/.shared_fs_ready"' sh "$(mount_point 1)" "$token" \
    2>/dev/null || return 1
  [ "$(timeout -k 1 5 cat "$(mount_point 2)/.shared_fs_ready" 2>/dev/null)" = "$token" ]
}

# The server's namespace with a bridge at the server's address, and each
# client's namespace linked to the bridge by a veth pair. Called where a
# failure does not stop the script, so every step says so itself.
make_namespaces() {
  local i ns
  ip netns add "$ns_server" || return 1
  ip -n "$ns_server" link set lo up || return 1
  ip -n "$ns_server" link add vornel-br type bridge || return 1
  ip -n "$ns_server" addr add "$server_address/24" dev vornel-br || return 1
  ip -n "$ns_server" link set vornel-br up || return 1
  for i in 0 1; do
    ns=${ns_clients[$i]}
    ip netns add "$ns" || return 1
    ip -n "$ns" link set lo up || return 1
    # Both ends are made inside the namespaces: none is ever in the host's.
    ip link add "vornel-c$((i + 1))" netns "$ns" type veth \
      peer name "vornel-s$((i + 1))" netns "$ns_server" || return 1
    ip -n "$ns_server" link set "vornel-s$((i + 1))" master vornel-br || return 1
    ip -n "$ns_server" link set "vornel-s$((i + 1))" up || return 1
    ip -n "$ns" addr add "${client_addresses[$i]}" dev "vornel-c$((i + 1))" || return 1
    ip -n "$ns" link set "vornel-c$((i + 1))" up || return 1
  done
}

# Without namespaces the server's address is added to the host's loopback
# link: glusterd takes no 127.x address for a brick.
make_host_address() {
  ip addr add "$server_address/32" dev lo
}

has_host_address() {
  ip -o addr show dev lo 2>/dev/null | grep -q " $server_address/32 "
}

write_glusterd_volfile() {
  cat >"$work/etc/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $work/lib
    option run-directory $work/run
    option logging-directory $work/log
    option glusterd-sockfile $(socket_file)
    option transport-type socket
    option transport.address-family inet
    option transport.socket.listen-port $glusterd_port
    option transport.socket.keepalive-time 10
    option transport.socket.keepalive-interval 2
    option transport.socket.read-fail-log off
    option ping-timeout 0
    option event-threads 1
    option max-port 60999
end-volume
EOF
}

up() {
  local i option mode=netns bricks=()
  if ! command -v glusterd >/dev/null || ! command -v glusterfs >/dev/null; then
    fail "GlusterFS is not installed: make shared-deps"
  fi
  [ -c /dev/fuse ] || fail "no /dev/fuse: FUSE mounts cannot be made here"
  [ "$replica" = 1 ] || [ "$replica" = 2 ] || fail "VORNEL_SHARED_REPLICA must be 1 or 2"
  if status >/dev/null 2>&1; then
    fail "already up; tools/shared_fs.sh down first"
  fi
  # What a failed or interrupted earlier run left goes first.
  quiet=1 down >/dev/null

  # shellcheck disable=SC2154
  trap 'rc=$?; trap - EXIT; if [ $rc != 0 ]; then
          say "up failed; tearing down"; down >&2 || true; fi; exit $rc' EXIT
  trap 'exit 130' INT TERM

  mkdir -p "$work"/{etc,lib,run,log,brick1,brick2,mnt1,mnt2}
  if [ "${VORNEL_SHARED_NETNS:-1}" = 0 ]; then
    mode=host
  elif ! make_namespaces 2>"$work/log/netns.log"; then
    say "network namespaces cannot be made here ($(head -n 1 "$work/log/netns.log"));" \
      "both clients run in the host's network"
    down_namespaces
    mode=host
  fi
  echo "$mode" >"$work/network"
  if [ "$mode" = host ]; then
    if timeout 2 bash -c "</dev/tcp/127.0.0.1/$glusterd_port" 2>/dev/null; then
      fail "port $glusterd_port is taken on this machine (a glusterd of its own?)"
    fi
    make_host_address 2>"$work/log/netns.log" ||
      fail "no address for the server: $(head -n 1 "$work/log/netns.log")"
  fi

  write_glusterd_volfile
  # glusterd and the clients go into the background once started.
  in_namespace "$ns_server" timeout -k 2 "$command_wait" glusterd -f "$work/etc/glusterd.vol" \
    -l "$work/log/glusterd.log" -p "$work/run/glusterd.pid" ||
    fail_log "glusterd did not start" "$work/log/glusterd.log"
  wait_for "$glusterd_wait" glusterd_answers ||
    fail_log "glusterd did not answer within $glusterd_wait s" "$work/log/glusterd.log"

  bricks=("$server_address:$work/brick1")
  [ "$replica" = 2 ] && bricks+=("$server_address:$work/brick2")
  # force: the bricks are on the root file system, and a replica's two
  # bricks are on one server.
  if [ "$replica" = 2 ]; then
    cli volume create "$volume" replica 2 transport tcp "${bricks[@]}" force >&2 ||
      fail_log "volume create failed" "$work/log/glusterd.log"
  else
    cli volume create "$volume" transport tcp "${bricks[@]}" force >&2 ||
      fail_log "volume create failed" "$work/log/glusterd.log"
  fi
  for option in ${VORNEL_SHARED_VOLUME_OPTIONS:-}; do
    [[ $option == ?*=* ]] || fail "VORNEL_SHARED_VOLUME_OPTIONS: $option is not KEY=VALUE"
    cli volume set "$volume" "${option%%=*}" "${option#*=}" >&2 ||
      fail "volume set ${option%%=*} ${option#*=} failed"
  done
  cli volume start "$volume" >&2 ||
    fail_log "volume start failed" "$work/log/glusterd.log" "$work"/log/bricks/*.log

  for i in 1 2; do
    # shellcheck disable=SC2086 # the options are words, split
    in_namespace "${ns_clients[$((i - 1))]}" timeout -k 2 "$command_wait" \
      glusterfs --volfile-server="$server_address" \
      --volfile-id="$volume" --log-file="$work/log/client$i.log" \
      --pid-file="$work/run/client$i.pid" ${VORNEL_SHARED_CLIENT_OPTIONS:-} "$(mount_point "$i")" ||
      fail_log "client $i did not start" "$work/log/client$i.log"
  done
  for i in 1 2; do
    wait_for "$mount_wait" mount_serves_or_client_gone "$i" ||
      fail_log "client $i did not mount within $mount_wait s" "$work/log/client$i.log"
    mount_serves "$(mount_point "$i")" ||
      fail_log "client $i stopped without mounting" "$work/log/client$i.log"
  done
  wait_for "$mount_wait" clients_agree ||
    fail_log "a file written through client 1 was not read back through client 2 within $mount_wait s" \
      "$work/log/client1.log" "$work/log/client2.log"
  timeout -k 1 5 rm -f "$(mount_point 1)/.shared_fs_ready"
  given_sockets >"$work/sockets"

  trap - EXIT INT TERM
  say "up: volume $volume ($([ "$replica" = 2 ] && echo replica 2 || echo distribute, one brick))," \
    "clients in $([ "$mode" = netns ] && echo "namespaces ${ns_clients[*]}" || echo "the host's network")"
  mount_point 1
  mount_point 2
}

# The sockets that glusterd gave the processes of this volume (-S).
given_sockets() {
  local pid
  for pid in $(our_processes | sort -u); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | sed -n '/^-S$/{n;p;}'
  done
}

down_namespaces() {
  local ns
  for ns in "${ns_clients[@]}" "$ns_server"; do
    [ -e "/run/netns/$ns" ] && ip netns del "$ns"
  done
  if has_host_address; then ip addr del "$server_address/32" dev lo; fi
  true
}

# Sends a signal to our processes, then waits up to $2 seconds for them to go.
end_processes() {
  local signal=$1 seconds=$2 pids
  pids=$(our_processes | sort -u)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill "-$signal" $pids 2>/dev/null || true
  # shellcheck disable=SC2086
  wait_for "$seconds" all_gone $pids
}

down() {
  local dir left sockets socket
  # The sockets that glusterd gave its bricks and self-heal daemon, which
  # stopping them does not always remove: those of the processes still there
  # and those that `up` saw.
  sockets="$(given_sockets) $(cat "$work/sockets" 2>/dev/null || true)"
  # The mounts first: with the FUSE daemons gone a mount stays behind,
  # answering "Transport endpoint is not connected".
  while read -r dir; do
    [ -n "$dir" ] || continue
    timeout -k 1 "$stop_wait" umount "$dir" 2>/dev/null ||
      timeout -k 1 "$stop_wait" umount -l "$dir" 2>/dev/null ||
      say "could not unmount $dir"
  done < <(mounts_under_work)

  if [ -S "$(socket_file)" ] && glusterd_answers; then
    cli volume stop "$volume" force >/dev/null 2>&1 || true
    cli volume delete "$volume" >/dev/null 2>&1 || true
  fi

  # glusterd, the bricks, the self-heal daemon and any client left.
  end_processes TERM "$stop_wait" || end_processes KILL "$stop_wait" ||
    say "processes left: $(our_processes | sort -u | tr '\n' ' ')"

  down_namespaces
  for socket in $sockets; do
    case $socket in
      /var/run/gluster/*.socket | /run/gluster/*.socket) rm -f "$socket" ;;
    esac
  done

  left=$(mounts_under_work)
  [ -z "$left" ] || fail "still mounted: $left"
  # --one-file-system: nothing mounted under the work dir is walked into.
  rm -rf --one-file-system "$work"
  [ -n "${quiet:-}" ] || say "down"
}

status() {
  local ok=0 i ns
  if [ ! -d "$work" ]; then
    echo "down: no $work"
    return 1
  fi
  echo "work dir: $work (network: $(network_mode))"
  if [ "$(network_mode)" = netns ]; then
    for ns in "$ns_server" "${ns_clients[@]}"; do
      if [ -e "/run/netns/$ns" ]; then echo "namespace $ns: present"
      else echo "namespace $ns: missing"; ok=1; fi
    done
  fi
  if [ -S "$(socket_file)" ] && glusterd_answers; then
    echo "glusterd: answers"
    cli volume status "$volume" 2>&1 | sed 's/^/  /' || ok=1
  else
    echo "glusterd: does not answer"
    ok=1
  fi
  for i in 1 2; do
    if mount_serves "$(mount_point "$i")"; then echo "client $i: $(mount_point "$i") serves"
    else echo "client $i: $(mount_point "$i") does not serve"; ok=1; fi
  done
  return $ok
}

run() {
  [ $# -ge 2 ] || fail "usage: tools/shared_fs.sh run 1|2 CMD..."
  local client=$1
  shift
  case $client in
    1 | 2) ;;
    *) fail "no client $client: 1 or 2" ;;
  esac
  if [ "$(network_mode)" = netns ]; then
    exec nsenter --net="/run/netns/${ns_clients[$((client - 1))]}" -- "$@"
  fi
  exec "$@"
}

case ${1:-} in
  up) up ;;
  down) down ;;
  status) status ;;
  run) shift; run "$@" ;;
  gluster) shift; cli "$@" ;;
  *) fail "usage: tools/shared_fs.sh up|down|status|run N CMD...|gluster ARGS..." ;;
esac
