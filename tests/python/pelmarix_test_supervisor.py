"""A local supervisor for tests: it listens on a Unix socket, accepts the messaging handshake,
records every record it receives and answers service requests from the test's table (keyed by
the command's five-byte FX type token). A command without an entry gets no answer, so the
supervisor can stay silent on purpose; `hang_up()` drops every open connection."""
import os
import socket
import struct
import threading

import qel

SUP = bytes.fromhex("2153dcf52fad") + bytes(range(1, 11))
GET_QEL_NET_PROFILE = bytes.fromhex("b2620acea4")
ENTITY_TYPE_GET_OR_CREATE = bytes.fromhex("0c577a9768")
ENTITY_TYPE_LOOKUP = bytes.fromhex("edb22244d7")
RELATION_TYPE_GET_OR_CREATE = bytes.fromhex("1d4c1a2037")
RELATION_TYPE_LOOKUP = bytes.fromhex("8eeb4cdf12")

CLIENT_HELLO = bytes.fromhex("0c70217488")
SESSION_ACCEPTED = bytes.fromhex("feb87e0689")
DATA_MESSAGE = bytes.fromhex("a9e4821811")
QEL_SERVICE_REQUEST = bytes.fromhex("80dd390956")
QEL_SERVICE_RESPONSE = qel.EntityType_("17d0d95fd6")


def entity(token_hex, **fields):
    """The bytes of an entity without identity with these fields."""
    return qel.as_bytes_for_real_no_shenanigans(qel.EntityType_(token_hex)(**fields))


def profile_answer(_request):
    return entity("b4e859daed", what="profile")


def encodings_answer(table):
    """Answers EntityTypeGetOrCreate from a name-to-token table, as the type store service does."""
    def answer(request):
        name = request.field_text("name")
        if name in table:
            return entity("5b1d45f424", encoding=table[name])
        return entity("b4e859daed", reason=f"no token for {name}")
    return answer


def names_answer(table):
    """Answers the two lookups from a token-to-name table."""
    def answer(request):
        token = request.field_bytes("encoding")
        return entity("313a297780", name=table[token], encoding=token)
    return answer


class Request:
    """One service request as it arrived: the routed record and the command inside it."""

    def __init__(self, record):
        self.record = record
        self.origin = record[13:29]
        self.message_id = record[51:61]
        self.payload = record[104:]
        command_at = self.payload.index(b"\x11\x07command") + 9
        self.command = self.payload[command_at:]
        self.command_token = self.command[2:7]

    def field_text(self, key):
        at = self.command.index(b"\x11" + bytes([len(key)]) + key.encode()) + 2 + len(key)
        assert self.command[at] == 0x11
        return self.command[at + 2:at + 2 + self.command[at + 1]].decode()

    def field_bytes(self, key):
        at = self.command.index(b"\x11" + bytes([len(key)]) + key.encode()) + 2 + len(key)
        assert self.command[at] == 20
        return self.command[at + 2:at + 2 + self.command[at + 1]]


def _record(payload):
    return struct.pack(">Q", len(payload)) + payload


def _read_exact(conn, n):
    out = b""
    while len(out) < n:
        chunk = conn.recv(n - len(out))
        if not chunk:
            return None
        out += chunk
    return out


class TestSupervisor:
    __test__ = False  # a helper, not a test class

    def __init__(self, path, answers=None, identity=SUP):
        self.path = str(path)
        self.identity = identity
        self.answers = {GET_QEL_NET_PROFILE: profile_answer, **(answers or {})}
        self.records = []  # every record received, in order, from every connection
        self.requests = []  # the service requests, in order
        self.hellos = 0
        self._lock = threading.Lock()
        self._conns = []
        self._stop = False
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(self.path)
        os.chmod(self.path, 0o600)
        self._server.listen(8)
        self._server.settimeout(0.1)
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def commands(self, token):
        with self._lock:
            return [r for r in self.requests if r.command_token == token]

    def hang_up(self):
        with self._lock:
            conns, self._conns = self._conns, []
        for conn in conns:
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            conn.close()

    def close(self):
        self._stop = True
        self._thread.join(2)
        self.hang_up()
        self._server.close()
        if os.path.exists(self.path):
            os.unlink(self.path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _accept(self):
        while not self._stop:
            try:
                conn, _ = self._server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            conn.settimeout(None)
            with self._lock:
                self._conns.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            while True:
                head = _read_exact(conn, 8)
                if head is None:
                    return
                record = _read_exact(conn, struct.unpack(">Q", head)[0])
                if record is None:
                    return
                with self._lock:
                    self.records.append(record)
                if record[10:15] == CLIENT_HELLO:
                    with self._lock:
                        self.hellos += 1
                    accepted = (b"\x29" + struct.pack("<Q", 36) + b"\x21" + SESSION_ACCEPTED + record[15:25]
                                + b"\x4f\x01" + self.identity + b"\x4f" + record[44:45])
                    conn.sendall(_record(accepted))
                elif record[46:51] == DATA_MESSAGE and record[104] == 45 and record[105:110] == QEL_SERVICE_REQUEST:
                    request = Request(record)
                    with self._lock:
                        self.requests.append(request)
                    answer = self.answers.get(request.command_token)
                    if answer is not None:
                        conn.sendall(_record(self._response(request, answer(request))))
        except OSError:
            return

    def _response(self, request, result_bytes):
        uid = qel.bytes_to_qel_value_(b"\x21" + QEL_SERVICE_REQUEST + request.message_id)
        result = qel.bytes_to_qel_value_(result_bytes)
        payload = qel.as_bytes_for_real_no_shenanigans(QEL_SERVICE_RESPONSE(request=uid, result=result))
        # Sent back to the origin under the request's message id, with a single-use return
        # context that answers the request's own.
        header = (b"\x4f\x01\x4f\x00" + self.identity + request.origin + b"\x21" + DATA_MESSAGE
                  + request.message_id)
        context = b"\x4f\x03" + request.record[63:79] + request.record[79:95] + request.record[95:104]
        body = header + context + payload
        return b"\x29" + struct.pack("<Q", len(body)) + body
