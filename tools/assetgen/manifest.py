"""Every file of the asset pack, as paths relative to the asset root."""

FONTS = [
    "fonts/Orbitron-VariableFont_wght.ttf",
    "fonts/Roboto-Light.ttf",
    "fonts/Roboto-Medium.ttf",
]

MUSIC = [
    "audio/SilentHorizons_v1.2.1.mp3",
    "audio/EndlessVoyage_v2.2.mp3",
    "audio/CelestialDriftv2.1.mp3",
    "audio/EtherealVoid_v2.2.mp3",
    "audio/CelestialDriftv3.mp3",
    "audio/GalacticConquest_v2.2.2.mp3",
    "audio/BeyondTheStarsv2.1.mp3",
]

EFFECTS = [
    "audio/DroneAlert2.mp3",
    "audio/UI_Quirky21.mp3",
    "audio/Laser-Ricochet3.mp3",
    "audio/Laser-Shot-3.mp3",
    "audio/Explosion2.mp3",
    "audio/Shield_up.mp3",
    "audio/Shield_down.mp3",
    "audio/Ship_engine.mp3",
    "audio/Space_ship_explosion.mp3",
    "audio/Space_ship_cloak_on.mp3",
    "audio/Space_ship_cloak_off.mp3",
]

PLANET_KINDS = ["desert", "earth", "gas", "gliese", "ice", "jungle", "lava", "rock", "toxic", "trappist", "wasp"]
FACTIONS = ["human", "glies", "trappist", "wasp", "pirate"]
CLASSES = ["sc", "ds", "cs", "as", "bs", "sb"]

# Canvas side of each ship class; the scout is the reference width the client scales by.
SHIP_SIDE = {"sc": 512, "ds": 544, "cs": 576, "as": 608, "bs": 640, "sb": 704}

TEXTURES = (
    ["textures/nebula.png", "textures/armies.png", "textures/fuelstation.png", "textures/repair.png"]
    + [f"textures/team{i}_image.png" for i in range(1, 5)]
    + [f"textures/planet_{k}.png" for k in PLANET_KINDS]
    + ["textures/torpedo_sheet.png", "textures/ship_explosion_sheet.png"]
    + [f"textures/{f}_{c}.png" for f in FACTIONS for c in CLASSES]
)

THEME = "themes/default.json"

ALL = FONTS + MUSIC + EFFECTS + TEXTURES + [THEME]

# Pixel size of every texture (width, height).
TEXTURE_SIZE = {
    "textures/nebula.png": (4096, 4096),
    "textures/armies.png": (256, 256),
    "textures/fuelstation.png": (256, 256),
    "textures/repair.png": (256, 256),
    "textures/torpedo_sheet.png": (64 * 30, 64),
    "textures/ship_explosion_sheet.png": (512 * 7, 512 * 7),
    **{f"textures/team{i}_image.png": (512, 512) for i in range(1, 5)},
    **{f"textures/planet_{k}.png": (512, 512) for k in PLANET_KINDS},
    **{f"textures/{f}_{c}.png": (SHIP_SIDE[c], SHIP_SIDE[c]) for f in FACTIONS for c in CLASSES},
}

assert len(FONTS) == 3 and len(MUSIC) + len(EFFECTS) == 18 and len(TEXTURES) == 51 and len(ALL) == 73
