#!/usr/bin/env bash
# Web servers on loopback for the remote tests (sourced): nginx serving DIR/www four ways, and
# the project's fault server. Each start sets variables with the base URLs; stop_servers ends
# what was started, by pid.

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# HTTP_RANGES (ranges honoured), HTTP_NORANGES (max_ranges 0: the whole file for any Range),
# HTTP_FAILING (500 for everything), HTTP_FORBIDDEN (403 for everything).
start_nginx() {
    local dir=$1 p1 p2 p3 p4
    command -v nginx >/dev/null || { echo "nginx is not installed" >&2; return 77; }
    p1=$(free_port); p2=$(free_port); p3=$(free_port); p4=$(free_port)
    mkdir -p "$dir/www" "$dir/nginx"
    cat >"$dir/nginx/nginx.conf" <<CONF
daemon on;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log;
events { worker_connections 256; }
http {
  log_format sent '\$request_method \$uri \$status \$body_bytes_sent "\$http_range"';
  access_log $dir/nginx/access.log sent;
  client_body_temp_path $dir/nginx/body; proxy_temp_path $dir/nginx/proxy;
  fastcgi_temp_path $dir/nginx/fcgi; uwsgi_temp_path $dir/nginx/uwsgi; scgi_temp_path $dir/nginx/scgi;
  server { listen 127.0.0.1:$p1; root $dir/www; }
  server { listen 127.0.0.1:$p2; root $dir/www; max_ranges 0; }
  server { listen 127.0.0.1:$p3; location / { return 500; } }
  server { listen 127.0.0.1:$p4; location / { return 403; } }
}
CONF
    nginx -c "$dir/nginx/nginx.conf" -p "$dir/nginx" 2>>"$dir/nginx/start.log" || return 1
    HTTP_RANGES=http://127.0.0.1:$p1 HTTP_NORANGES=http://127.0.0.1:$p2
    HTTP_FAILING=http://127.0.0.1:$p3 HTTP_FORBIDDEN=http://127.0.0.1:$p4
    NGINX_LOG=$dir/nginx/access.log
    STOP_PIDFILES+=("$dir/nginx/nginx.pid")
}

# fault_server.py over DIR/www (forwarding to UPSTREAM when given); sets FAULT_PORT.
run_fault_server() {
    local dir=$1 i
    mkdir -p "$dir/www"
    python3 "$(dirname "${BASH_SOURCE[0]}")/fault_server.py" "$dir/www" "$dir/fault.port" "${@:2}" >"$dir/fault.out" 2>&1 &
    echo $! >"$dir/fault.pid"
    STOP_PIDFILES+=("$dir/fault.pid")
    for i in $(seq 200); do [ -s "$dir/fault.port" ] && break; sleep 0.05; done
    [ -s "$dir/fault.port" ] || return 1
    FAULT_PORT=$(cat "$dir/fault.port")
}

# HTTP_FAULTS: the fault server (fault_server.py) over DIR/www; its log is DIR/fault.log.
start_fault_server() {
    run_fault_server "$1" || return 1
    HTTP_FAULTS=http://127.0.0.1:$FAULT_PORT
    FAULT_LOG=$1/fault.log
}

# S3_PROXY: the fault server forwarding to the S3 store at UPSTREAM; PROXY_RULES is its rules
# file (fault_server.py), PROXY_LOG its log.
start_fault_proxy() {
    run_fault_server "$1/proxy" "$2" || return 1
    S3_PROXY=http://127.0.0.1:$FAULT_PORT
    PROXY_RULES=$1/proxy/proxy.rules
    PROXY_LOG=$1/proxy/fault.log
}

stop_servers() {
    local f pid
    for f in "${STOP_PIDFILES[@]}"; do
        [ -s "$f" ] || continue
        pid=$(cat "$f")
        kill "$pid" 2>/dev/null
    done
    STOP_PIDFILES=()
}
STOP_PIDFILES=()

# s3 REQUEST...: curl signed for the test store (S3_ENDPOINT, S3_ACCESS_KEY, S3_SECRET_KEY).
s3() {
    curl -sS --fail-with-body --aws-sigv4 "aws:amz:us-east-1:s3" --user "$S3_ACCESS_KEY:$S3_SECRET_KEY" \
        -H 'x-amz-content-sha256: UNSIGNED-PAYLOAD' "$@"
}
