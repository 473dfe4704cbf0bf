#!/usr/bin/env bash
# Upload throughput over explicit TLS: the program's FTP client against
# `curl --ssl-reqd -k -T`, interleaved, to one vsftpd on 127.0.0.1 that
# requires TLS for the login and the data and the session's reuse on the data
# connection (its defaults), with a throw-away certificate and its home in
# memory. Wall times of both whole processes by /usr/bin/time; the client also
# prints the time of the transfer alone.
# Needs root (vsftpd changes to the user "ftp"), vsftpd, openssl and curl.
# Build first (a Release build gives the figures worth quoting):
#   cmake --build BUILD_DIR --target upload_bench
# Usage: bench/ftps_upload_bench.sh BUILD_DIR [RUNS] [SIZE_MB]
set -euo pipefail
build=${1:?build directory}
runs=${2:-5}
size_mb=${3:-300}
work=$(mktemp -d /dev/shm/ftps_bench.XXXXXX)
chmod 755 "$work"
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home/upload" "$work/empty"
chown ftp "$work/home/upload"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
pin=$(openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha256 | sed 's/.*=//; s/://g')
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=YES
local_enable=NO
write_enable=YES
anon_upload_enable=YES
anon_other_write_enable=YES
anon_root=$work/home
ftp_username=ftp
secure_chroot_dir=$work/empty
connect_from_port_20=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=YES
rsa_cert_file=$work/cert.pem
rsa_private_key_file=$work/key.pem
CONF
vsftpd "$work/vsftpd.conf" &
server_pid=$!
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

head -c $((size_mb * 1024 * 1024)) /dev/urandom > "$work/payload.bin"
ours=() ours_transfer=() theirs=()
for ((i = 0; i < runs; i++)); do
    rm -f "$work/home/upload/payload.bin" "$work/home/upload/curl.bin"
    out=$( { /usr/bin/time -f 'wall %e' "$build/bench/upload_bench" --file "$work/payload.bin" "$port" \
        --user anonymous --tls "$pin"; } 2>&1 )
    ours_transfer+=("$(echo "$out" | head -1)")
    ours+=("$(echo "$out" | sed -n 's/^wall //p')")
    cmp -s "$work/payload.bin" "$work/home/upload/payload.bin" || { echo "ours: bytes differ"; exit 1; }
    theirs+=("$( { /usr/bin/time -f '%e' curl -s --ssl-reqd -k -T "$work/payload.bin" \
        "ftp://anonymous:secret@127.0.0.1:$port/upload/curl.bin"; } 2>&1 )")
    cmp -s "$work/payload.bin" "$work/home/upload/curl.bin" || { echo "curl: bytes differ"; exit 1; }
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
mo=$(median "${ours[@]}")
mx=$(median "${ours_transfer[@]}")
mt=$(median "${theirs[@]}")
echo "upload of ${size_mb} MB over TLS to vsftpd, $runs runs each"
echo "  ours (whole process):  ${ours[*]}"
echo "  ours (transfer only):  ${ours_transfer[*]}"
echo "  curl --ssl-reqd -k:    ${theirs[*]}"
awk -v o="$mo" -v x="$mx" -v t="$mt" -v s="$size_mb" 'BEGIN {
    printf "  median ours %.2f s (%.0f MB/s; transfer alone %.2f s), curl %.2f s (%.0f MB/s), throughput ratio ours/curl %.2f\n",
        o, s / o, x, t, s / t, t / o }'
