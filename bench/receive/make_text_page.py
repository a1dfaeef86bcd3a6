"""Writes the luma of a 1920x2160 page that is filled with small, smooth, black text.

usage: make_text_page.py OUTPUT_FILE
"""
import random
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT, MARGIN = 1920, 2160, 40
FONT_SIZE, LINE_HEIGHT = 15, 22
BLACK, WHITE = 16, 235
WORDS = """the quarterly figures show that our meeting rooms were booked for 1,284 hours, which is 17% more than
planned. Please review each item before Friday and send your comments (with examples) to the whole team; we will
agree on a budget, a schedule and next steps.""".split()

font = ImageFont.truetype("OpenSans-Regular.ttf", FONT_SIZE)
page = Image.new("L", (WIDTH, HEIGHT), WHITE)
words = random.Random(1)
for y in range(0, HEIGHT - FONT_SIZE, LINE_HEIGHT):
    line = ""
    while font.getlength(line) < WIDTH - 4 * MARGIN:
        line += words.choice(WORDS) + " "
    ImageDraw.Draw(page).text((MARGIN, y), line, fill=BLACK, font=font)

with open(sys.argv[1], "wb") as output:
    output.write(page.tobytes())
