"""Small vector, quaternion and matrix helpers (tuples of floats, standard library only).

Coordinates are the game's: +x right, +y up, +z forward (left-handed); Euler angles in degrees
applied z, then x, then y (q = qy * qx * qz). The numbers are the plain rotation maths; gltf.py
mirrors them into glTF's right-handed axes on the way out.
"""
import math


def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def hadamard(a, b): return (a[0] * b[0], a[1] * b[1], a[2] * b[2])
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
def length(a): return math.sqrt(dot(a, a))
def lerp(a, b, t): return tuple(x + (y - x) * t for x, y in zip(a, b))


def normalize(a):
    n = length(a)
    return (0.0, 1.0, 0.0) if n < 1e-12 else (a[0] / n, a[1] / n, a[2] / n)


# Quaternions are (x, y, z, w), the glTF order.
QID = (0.0, 0.0, 0.0, 1.0)


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def qaxis(axis, deg):
    axis = normalize(axis)
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def qeuler(x=0.0, y=0.0, z=0.0):
    """The game's Euler convention: q = qy * qx * qz."""
    return qnorm(qmul(qmul(qaxis((0, 1, 0), y), qaxis((1, 0, 0), x)), qaxis((0, 0, 1), z)))


def qnorm(q):
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def qconj(q): return (-q[0], -q[1], -q[2], q[3])


def qrot(q, v):
    x, y, z, w = q
    # v' = q v q*, expanded
    tx = 2 * (y * v[2] - z * v[1])
    ty = 2 * (z * v[0] - x * v[2])
    tz = 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + (y * tz - z * ty),
            v[1] + w * ty + (z * tx - x * tz),
            v[2] + w * tz + (x * ty - y * tx))


def qslerp(a, b, t):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b = tuple(-c for c in b)
        d = -d
    if d > 0.9995:
        return qnorm(tuple(x + (y - x) * t for x, y in zip(a, b)))
    th = math.acos(d)
    s = math.sin(th)
    wa = math.sin((1 - t) * th) / s
    wb = math.sin(t * th) / s
    return tuple(wa * x + wb * y for x, y in zip(a, b))


def qfrom_basis(right, up, fwd):
    """Rotation whose local +x, +y, +z are the given orthonormal axes."""
    m00, m10, m20 = right
    m01, m11, m21 = up
    m02, m12, m22 = fwd
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        return qnorm(((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s))
    if m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        return qnorm((0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s))
    if m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        return qnorm(((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s))
    s = math.sqrt(1.0 + m22 - m00 - m11) * 2
    return qnorm(((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s))


def qlook(up, toward):
    """Rotation with local +y along `up` and local +z as close to `toward` as the up axis allows."""
    u = normalize(up)
    f = sub(toward, mul(u, dot(toward, u)))
    if length(f) < 1e-6:
        f = sub((0, 0, 1), mul(u, u[2]))
        if length(f) < 1e-6:
            f = (1, 0, 0)
    f = normalize(f)
    r = normalize(cross(u, f))
    return qfrom_basis(r, u, f)


def qdelta_to(a, b):
    """Rotation taking unit vector a onto unit vector b."""
    a = normalize(a)
    b = normalize(b)
    c = cross(a, b)
    d = dot(a, b)
    if d < -0.999999:
        axis = cross((1, 0, 0), a)
        if length(axis) < 1e-6:
            axis = cross((0, 1, 0), a)
        return qaxis(axis, 180)
    return qnorm((c[0], c[1], c[2], 1 + d))


# 4x4 matrices as row-major lists of 16 floats; points are columns (m * p).
def mat_identity():
    return [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]


def mat_trs(t=(0, 0, 0), q=QID, s=(1, 1, 1)):
    x, y, z, w = q
    r = [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w),
         2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
         2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]
    return [r[0] * s[0], r[1] * s[1], r[2] * s[2], t[0],
            r[3] * s[0], r[4] * s[1], r[5] * s[2], t[1],
            r[6] * s[0], r[7] * s[1], r[8] * s[2], t[2],
            0.0, 0.0, 0.0, 1.0]


def mat_mul(a, b):
    out = [0.0] * 16
    for i in range(4):
        for j in range(4):
            out[i * 4 + j] = sum(a[i * 4 + k] * b[k * 4 + j] for k in range(4))
    return out


def mat_point(m, p):
    return (m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3],
            m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11])


def mat_vec(m, v):
    return (m[0] * v[0] + m[1] * v[1] + m[2] * v[2],
            m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
            m[8] * v[0] + m[9] * v[1] + m[10] * v[2])


def mat_det3(m):
    return (m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8])
            + m[2] * (m[4] * m[9] - m[5] * m[8]))


def mat_normal(m):
    """Inverse-transpose of the upper 3x3, as a function on normals."""
    a, b, c, d, e, f, g, h, i = m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    inv = [(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
           (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
           (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]
    # transpose of the inverse
    def fn(n):
        return normalize((inv[0] * n[0] + inv[3] * n[1] + inv[6] * n[2],
                          inv[1] * n[0] + inv[4] * n[1] + inv[7] * n[2],
                          inv[2] * n[0] + inv[5] * n[1] + inv[8] * n[2]))
    return fn


def mat_inverse_rigid(m):
    """Inverse of a rotation+translation (+uniform scale) matrix."""
    sx = length((m[0], m[4], m[8]))
    r = [m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]]  # transpose
    r = [v / (sx * sx) for v in r]
    t = (m[3], m[7], m[11])
    it = (-(r[0] * t[0] + r[1] * t[1] + r[2] * t[2]),
          -(r[3] * t[0] + r[4] * t[1] + r[5] * t[2]),
          -(r[6] * t[0] + r[7] * t[1] + r[8] * t[2]))
    return [r[0], r[1], r[2], it[0], r[3], r[4], r[5], it[1], r[6], r[7], r[8], it[2], 0, 0, 0, 1.0]


def euler_dir(pitch, yaw):
    """Forward axis of an object rotated by Euler (pitch, yaw, 0)."""
    return qrot(qeuler(pitch, yaw, 0), (0, 0, 1))
