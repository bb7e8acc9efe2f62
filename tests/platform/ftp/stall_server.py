#!/usr/bin/python3
"""A loopback FTP server that stops answering, for time-out tests.

  stall_server.py silent   accepts connections and never says a word
  stall_server.py upload   logs anyone in, opens the data connection of STOR, then neither
                           reads the data nor answers again
Prints its port on the first line of its output.
"""
import socket
import sys
import threading
import time


def serve_upload(conn):
    f = conn.makefile("rb")
    conn.sendall(b"220 ready\r\n")
    data_addr = None
    held = []
    for raw in f:
        line = raw.decode("latin-1").strip()
        verb = line.split(" ", 1)[0].upper()
        arg = line[len(verb):].strip()
        if verb == "USER":
            conn.sendall(b"331 password please\r\n")
        elif verb == "PASS":
            conn.sendall(b"230 logged in\r\n")
        elif verb == "PWD":
            conn.sendall(b'257 "/" is current\r\n')
        elif verb in ("TYPE", "CWD", "MKD"):
            conn.sendall(b"200 ok\r\n")
        elif verb == "EPRT":
            parts = arg.split(arg[0])
            data_addr = (parts[2], int(parts[3]))
            conn.sendall(b"200 ok\r\n")
        elif verb == "PORT":
            n = arg.split(",")
            data_addr = (".".join(n[:4]), int(n[4]) * 256 + int(n[5]))
            conn.sendall(b"200 ok\r\n")
        elif verb == "STOR":
            d = socket.create_connection(data_addr)
            d.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            held.append(d)
            conn.sendall(b"150 go ahead\r\n")
            while True:  # the stall: nothing read, nothing said
                time.sleep(3600)
        else:
            conn.sendall(b"502 not here\r\n")


def main():
    mode = sys.argv[1]
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    print(srv.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = srv.accept()
        held.append(conn)
        if mode == "upload":
            threading.Thread(target=serve_upload, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
