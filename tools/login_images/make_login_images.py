#!/usr/bin/python3
"""Draws the 25 images of the login-screen source.

usage: make_login_images.py FONT_FOLDER OUTPUT_FOLDER

Each file is a big-endian width and height followed by top-down BGRA pixels. The positions of the two input lines and
of the pairing-code cells must match source/video/sources/login_screen.cpp, which draws into them.
"""
import string
import struct
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 1280, 720
CELL = 60
LINE_CENTRES = (243, 418)
PAIRING_LEFT, PAIRING_STEP, PAIRING_TOP = 460, 75, 610
DIGIT_CELLS, MASK_CELL = 16, 14
FIELD_WIDTH, FIELD_HEIGHT = 1000, 84
SMOOTHING = 3  # shapes are drawn this many times larger, then reduced

SKY_TOP, SKY_BOTTOM = (22, 40, 72), (10, 18, 36)
FIELD, FIELD_DONE, EDGE = (8, 14, 28), (24, 38, 64), (62, 82, 118)
TEXT, MUTED, INK = (245, 248, 252), (160, 176, 202), (20, 30, 50)
BLUE, RED, AMBER = (72, 160, 255), (255, 112, 102), (240, 164, 32)

# file stem, title, label of the second line, complaint
SCREENS = (
    ("entermeetingid", "Join a meeting", None, None),
    ("entermeetingiderror", "Join a meeting", None, "That meeting ID is not valid. Please try again."),
    ("enterpassword", "Enter the meeting password", "Password", None),
    ("enterpassworderror", "Enter the meeting password", "Password", "That password is not correct. Please try again."),
    ("enterhostkey", "Enter the host key to start", "Host key", None),
    ("enterhostkeyerror", "Enter the host key to start", "Host key", "That host key is not correct. Please try again."),
)

NO_NETWORK = "Failed to connect to the network"
# file stem, colour, headline, advice
MESSAGES = (
    ("pleasewaitasmeetinghasnotstartedyet", BLUE, "Please wait, the meeting has not started yet",
     "You will join as soon as the host arrives."),
    ("error_failedtoconnecttothenetwork_weberror", RED, NO_NETWORK, "The web service did not answer. Please try again."),
    ("error_meetinghasendedormeetingiddoesnotexist", RED, "The meeting has ended, or its ID does not exist",
     "Please check your invitation."),
    ("error_hallbridgeisnotenabledforthismeeting", RED, "HallBridge is not enabled for this meeting",
     "Ask the host to allow room systems to join."),
    ("error_joinfailedasmeetinghasnotstartedyet", RED, "Could not join: the meeting has not started yet",
     "Please try again once the host has arrived."),
    ("error_failedtoconnecttothenetwork_zoneerror", RED, NO_NETWORK, "The meeting's zone cannot be reached. Please try again."),
    ("error_pleaseupgradetothelatestversionofhallbridge", AMBER, "Please upgrade to the latest version of HallBridge",
     "Your administrator can install the update."),
    ("error_thismeetinghasreachedmaximumcapacity", RED, "This meeting has reached its maximum capacity",
     "You can join when someone leaves."),
    ("error_thismeetingislocked", RED, "This meeting is locked", "Ask the host to unlock it."),
    ("error_themeetingiddoesnotexist", RED, "The meeting ID does not exist", "Please check the number and try again."),
    ("error_failedtoconnecttothenetwork_servererror", RED, NO_NETWORK, "The meeting server did not answer. Please try again."),
    ("error_yourfreemeetinghasended", AMBER, "Your free meeting has ended", "Thank you for joining."),
    ("error_failedtoconnect_serviceerror", RED, "Failed to connect", "The service reported an error. Please try again later."),
    ("error_failedtoconnect_servererror", RED, "Failed to connect", "The server reported an error. Please try again later."),
    ("error_reachedmaximumnumberofports", RED, "The maximum number of ports has been reached",
     "Please try again when another room has left its meeting."),
    ("encryptionrequired_pleaseenableencryptionoptiononyourroomsystem", AMBER, "Encryption required",
     "Please enable the encryption option on your room system."),
)


class Canvas:
    """Paints through coverage masks, so that edges keep their colour on a transparent ground."""

    def __init__(self, fonts, width, height):
        self.fonts = fonts
        self.image = Image.new("RGBA", (width, height))

    def paint(self, colour, mask, corner):
        layer = Image.new("RGBA", mask.size, colour)
        layer.putalpha(mask)
        self.image.alpha_composite(layer, corner)

    def box(self, left, top, width, height, radius, fill, edge=None, edge_width=2):
        if edge:
            self.box(left - edge_width, top - edge_width, width + 2 * edge_width, height + 2 * edge_width,
                     radius + edge_width, edge)
        mask = Image.new("L", (width * SMOOTHING, height * SMOOTHING))
        ImageDraw.Draw(mask).rounded_rectangle((0, 0, mask.width - 1, mask.height - 1), radius * SMOOTHING, fill=255)
        self.paint(fill, mask.reduce(SMOOTHING), (left, top))

    def text(self, x, y, words, size, colour, weight="Regular", anchor="mm"):
        font = ImageFont.truetype(str(self.fonts / f"OpenSans-{weight}.ttf"), size)
        left, top, right, bottom = font.getbbox(words, anchor=anchor)
        mask = Image.new("L", (right - left, bottom - top))
        ImageDraw.Draw(mask).text((-left, -top), words, 255, font, anchor=anchor)
        self.paint(colour, mask, (x + left, y + top))

    def sky(self):
        ramp = Image.linear_gradient("L").resize(self.image.size)
        self.image = Image.composite(*(Image.new("RGBA", ramp.size, c) for c in (SKY_BOTTOM, SKY_TOP)), ramp)


def draw_field(canvas, centre, label, accent):
    """An input line; without an accent it is one that has been filled in already."""
    left, top = (WIDTH - FIELD_WIDTH) // 2, centre - FIELD_HEIGHT // 2
    canvas.text(left + 4, top - 14, label, 24, accent or MUTED, "Semibold", "ls")
    canvas.box(left, top, FIELD_WIDTH, FIELD_HEIGHT, 14, FIELD if accent else FIELD_DONE, accent or EDGE)


def draw_keypad(canvas, top):
    key_width, key_height, gap = 48, 34, 6
    left = (WIDTH - 3 * key_width - 2 * gap) // 2
    for index, key in enumerate("123456789*0#"):
        x, y = left + index % 3 * (key_width + gap), top + index // 3 * (key_height + gap)
        canvas.box(x, y, key_width, key_height, 8, BLUE if key == "#" else FIELD_DONE)
        canvas.text(x + key_width // 2, y + key_height // 2, key, 20, INK if key == "#" else MUTED, "Semibold")


def draw_screen(fonts, title, second_label, complaint):
    canvas = Canvas(fonts, WIDTH, HEIGHT)
    canvas.sky()
    canvas.text(WIDTH // 2, 92, title, 50, TEXT, "Semibold")

    accent = RED if complaint else BLUE
    draw_field(canvas, LINE_CENTRES[0], "Meeting ID", None if second_label else accent)
    if second_label:
        draw_field(canvas, LINE_CENTRES[1], second_label, accent)
    else:
        draw_keypad(canvas, 364)
    canvas.text(WIDTH // 2, LINE_CENTRES[1 if second_label else 0] + 80,
                complaint or "Type the number on your remote control, then press #", 26, RED if complaint else MUTED)

    canvas.box((WIDTH - FIELD_WIDTH) // 2, 548, FIELD_WIDTH, 2, 0, FIELD_DONE)
    canvas.text(WIDTH // 2, PAIRING_TOP - 28, "Or pair this room from your meeting with the code", 22, MUTED)
    for cell in range(5):
        canvas.box(PAIRING_LEFT + cell * PAIRING_STEP, PAIRING_TOP, CELL, CELL, 10, FIELD_DONE, EDGE)
    return canvas.image


def draw_message(fonts, colour, headline, advice):
    """A banner over the title, which leaves both input lines and the pairing code in sight."""
    canvas = Canvas(fonts, WIDTH, HEIGHT)
    left, top, height, badge = (WIDTH - FIELD_WIDTH) // 2, 32, 116, 64
    canvas.box(left, top, FIELD_WIDTH, height, 16, TEXT)
    canvas.box(left + 26, top + (height - badge) // 2, badge, badge, badge // 2, colour)
    canvas.text(left + 26 + badge // 2, top + height // 2, "i" if colour == BLUE else "!", 42, INK, "Bold")
    canvas.text(left + 114, top + 52, headline, 32, INK, "Semibold", "ls")
    canvas.text(left + 114, top + 90, advice, 24, EDGE, anchor="ls")
    return canvas.image


def draw_strip(fonts, glyphs, cells, size, colour):
    canvas = Canvas(fonts, cells * CELL, CELL)
    baseline = (CELL + round(size * 0.72)) // 2
    for cell, glyph in enumerate(glyphs):
        canvas.text(cell * CELL + CELL // 2, baseline, glyph, size, colour, "Semibold", "ms")
    if cells == DIGIT_CELLS:
        dot = 24
        canvas.box(MASK_CELL * CELL + (CELL - dot) // 2, (CELL - dot) // 2, dot, dot, dot // 2, colour)
    return canvas.image


def images(fonts):
    for stem, *content in SCREENS:
        yield f"{stem}.{WIDTH}.{HEIGHT}", draw_screen(fonts, *content)
    for stem, *content in MESSAGES:
        yield f"{stem}.{WIDTH}.{HEIGHT}", draw_message(fonts, *content)
    yield "dtfmnumbers.60x16.60", draw_strip(fonts, string.digits, DIGIT_CELLS, 66, TEXT)
    yield "dtfmnumbersgray.60x16.60", draw_strip(fonts, string.digits, DIGIT_CELLS, 66, MUTED)
    yield "pairingcodecharacters.60x36.60", draw_strip(fonts, string.ascii_uppercase + string.digits, 36, 40, TEXT)


def main(fonts, folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, image in images(fonts):
        (folder / f"{name}.rgba.raw").write_bytes(struct.pack(">II", *image.size) + image.tobytes("raw", "BGRA"))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*map(Path, sys.argv[1:]))
