"""Rotations and vectors as the engine computes them, for the content tools:
quaternions (x, y, z, w); Euler degrees (pitch x, yaw y, roll z) applied roll,
then pitch, then yaw; angles read back in [0, 360)."""
import math


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by + ay * bw + az * bx - ax * bz,
            aw * bz + az * bw + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz)


def axis_angle(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def euler(e):
    pitch, yaw, roll = e
    return qmul(axis_angle((0, 1, 0), yaw), qmul(axis_angle((1, 0, 0), pitch), axis_angle((0, 0, 1), roll)))


def rotate(q, v):
    x, y, z, w = q
    u = (x, y, z)
    t = [2 * c for c in cross(u, v)]
    c2 = cross(u, t)
    return tuple(v[i] + w * t[i] + c2[i] for i in range(3))


def euler_of(q):
    """Euler degrees (pitch, yaw, roll) in [0, 360) of a rotation, as the engine reads them back."""
    x, y, z, w = q
    sin_pitch = max(-1.0, min(1.0, -2 * (y * z - w * x)))
    if abs(sin_pitch) < 0.99999:
        pitch = math.asin(sin_pitch)
        yaw = math.atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y))
        roll = math.atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z))
    else:
        pitch = math.copysign(math.pi / 2, sin_pitch)
        yaw = math.atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z))
        roll = 0.0
    return tuple(round(math.degrees(a) % 360.0, 3) % 360.0 for a in (pitch, yaw, roll))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def add(a, b):
    return tuple(a[i] + b[i] for i in range(3))


def dist(a, b):
    return math.sqrt(sum((a[i] - b[i]) ** 2 for i in range(3)))
