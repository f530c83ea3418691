"""Teaching material: slide outlines, test banks, lab exercises, syllabi and the course calendar."""

from .book import AUTHORS, BOOK, CHAPTERS, CRLF, ISBN, PUBLISHER
from .documents import Doc, html_escape, html_page


SLIDE_OUTLINES = {
    1: ["Environmental Systems and Sustainability", "What is environmental science?",
        "Systems, stocks and flows", "Feedback loops", "Natural capital",
        "Sustainability", "The ecological footprint", "Summary and review questions"],
    2: ["Ecosystems and Energy Flow", "Producers, consumers, decomposers",
        "Food chains and food webs", "The ten-percent rule", "Ecological pyramids",
        "Primary productivity by biome", "The carbon cycle", "The nitrogen cycle", "Summary"],
    3: ["Biodiversity and Conservation", "Why biodiversity matters", "Chapter roadmap: Part A and Part B",
        "Summary"],
    "3A": ["Part A: Species and Habitats", "Genetic, species and ecosystem diversity",
           "Natural selection", "Speciation", "Biodiversity hotspots"],
    "3B": ["Part B: Extinction and Conservation", "Background and mass extinctions",
           "Causes of biodiversity loss (HIPPO)", "Island biogeography", "Reserves and corridors"],
    4: ["Human Population Dynamics", "Counting people", "Growth rate and doubling time",
        "Age-structure diagrams", "The demographic transition", "IPAT", "Summary"],
}


def slide_outline(key, title):
    slides = SLIDE_OUTLINES[key]
    lines = [BOOK, title, "", "Slide outline", "-------------"]
    for i, s in enumerate(slides, start=1):
        lines.append(f"{i:3d}. {s}")
    lines += ["", "On this sample disc the presentation is represented by its slide outline in",
              "plain text; the full PowerPoint deck is on the instructor's edition of the disc."]
    return (CRLF.join(lines) + CRLF).encode("utf-8")


TEST_BANK = {
    1: [
        ("Which statement best describes a negative feedback loop?",
         ["A change is amplified until the system collapses.",
          "A change triggers a response that counteracts it.",
          "Matter enters a system but never leaves it.",
          "Energy is created inside the system."], "B"),
        ("The tragedy of the commons describes",
         ["the loss of farmland to cities.",
          "overuse of a shared resource when each user acts in self-interest.",
          "the failure of public parks to attract visitors.",
          "pollution caused by a single large factory."], "B"),
        ("An ecological footprint is usually expressed in",
         ["tonnes of carbon dioxide.", "global hectares.", "kilowatt-hours.", "litres of water."], "B"),
        ("True or false: a closed system exchanges energy but not matter with its surroundings.",
         ["True", "False"], "A"),
        ("Which is an example of an ecosystem service?",
         ["Pollination of crops by wild bees", "Mining of iron ore",
          "Manufacture of fertiliser", "Construction of a dam"], "A"),
    ],
    2: [
        ("About what share of the energy at one trophic level reaches the next?",
         ["1 percent", "10 percent", "50 percent", "90 percent"], "B"),
        ("Net primary productivity equals",
         ["gross primary productivity plus respiration.",
          "gross primary productivity minus respiration by producers.",
          "the biomass of all consumers.", "the energy of sunlight reaching the ground."], "B"),
        ("Which process returns carbon to the atmosphere?",
         ["Photosynthesis", "Cellular respiration", "Nitrogen fixation", "Sedimentation"], "B"),
        ("Nitrogen fixation converts atmospheric nitrogen into",
         ["nitrate", "ammonia", "nitrous oxide", "amino acids directly"], "B"),
        ("Which biome has the highest net primary productivity per square metre?",
         ["Desert", "Tundra", "Tropical rainforest", "Open ocean"], "C"),
    ],
    3: [
        ("The variety of alleles within a population is called",
         ["species diversity", "genetic diversity", "ecosystem diversity", "species richness"], "B"),
        ("The leading cause of biodiversity loss worldwide is",
         ["overharvesting", "pollution", "habitat loss", "invasive species"], "C"),
        ("An endemic species is one that",
         ["is found in only one region.", "has recently gone extinct.",
          "was introduced by people.", "migrates between continents."], "A"),
        ("A keystone species",
         ["is always the most abundant species.",
          "has an effect far larger than its abundance suggests.",
          "is always a top predator.", "cannot be removed from an ecosystem."], "B"),
        ("According to island biogeography, which island has the most species?",
         ["Small and far from the mainland", "Small and near the mainland",
          "Large and far from the mainland", "Large and near the mainland"], "D"),
    ],
    4: [
        ("In which stage of the demographic transition do death rates fall while birth rates stay high?",
         ["Stage 1", "Stage 2", "Stage 3", "Stage 4"], "B"),
        ("Replacement-level fertility in industrialised countries is about",
         ["1.1 children per woman", "2.1 children per woman",
          "3.1 children per woman", "4.1 children per woman"], "B"),
        ("In the IPAT equation, A stands for",
         ["area", "affluence", "agriculture", "age"], "B"),
        ("An age-structure diagram with a wide base indicates",
         ["a shrinking population", "a stable population",
          "a rapidly growing population", "high life expectancy"], "C"),
        ("A population growing at 2 percent a year doubles in about",
         ["14 years", "35 years", "70 years", "140 years"], "B"),
    ],
}


def test_bank_doc(n):
    blocks = [("p", "Multiple-choice and true/false questions. The answer key follows the questions.")]
    for i, (question, choices, _) in enumerate(TEST_BANK[n], start=1):
        blocks.append(("q", f"{i}. {question}"))
        blocks += [("q", f"     {chr(65 + k)}. {c}") for k, c in enumerate(choices)]
        blocks.append(("p", ""))
    blocks.append(("h", "Answer Key"))
    blocks += [("q", f"{i}. {key}") for i, (_, _, key) in enumerate(TEST_BANK[n], start=1)]
    return Doc(f"Test Bank - Chapter {n}: {CHAPTERS[n - 1]}", BOOK,
               [b for b in blocks if b != ("p", "")])


def test_bank_lms(n):
    """Plain question format that learning management systems import."""
    lines = []
    for i, (question, choices, key) in enumerate(TEST_BANK[n], start=1):
        lines.append(f"{i}. {question}")
        for k, c in enumerate(choices):
            mark = "*" if chr(65 + k) == key else ""
            lines.append(f"{mark}{chr(97 + k)}) {c}")
        lines.append("")
    header = [f"Chapter {n} test bank - import format", "(* marks the correct answer)", ""]
    return (CRLF.join(header + lines)).encode("utf-8")


def lab_doc(title, purpose, materials, steps, questions):
    blocks = [("h", "Purpose"), ("p", purpose), ("h", "Materials")]
    blocks += [("li", m) for m in materials]
    blocks.append(("h", "Procedure"))
    blocks += [("q", f"{i}. {s}") for i, s in enumerate(steps, start=1)]
    blocks.append(("h", "Questions"))
    blocks += [("q", f"{i}. {q}") for i, q in enumerate(questions, start=1)]
    return Doc(title, f"Laboratory Exercises - {BOOK}", blocks)


LABS = [
    ("Lab 01 Water Quality Testing",
     "Measure temperature, pH, dissolved oxygen and turbidity at two points of a local stream and "
     "relate the results to land use upstream.",
     ["Thermometer or temperature probe", "pH strips or meter", "Dissolved-oxygen test kit",
      "Secchi tube", "Sample bottles and labels"],
     ["Record the weather and the time of sampling.", "Collect three samples at each site.",
      "Measure each property on site and record the mean of the three samples.",
      "Compare the two sites with the readings in the Stream Temperature data set."],
     ["Which site has the lower dissolved-oxygen level, and why?",
      "How does water temperature affect dissolved oxygen?"]),
    ("Lab 02 Soil Sampling",
     "Compare texture, organic matter and infiltration rate of soils under lawn, woodland and a path.",
     ["Soil corer", "Sieves", "Drying oven", "Tin cans open at both ends", "Stopwatch"],
     ["Take a core at each site.", "Estimate texture by the ribbon test.",
      "Measure how long 250 mL of water takes to soak in.", "Dry and weigh a subsample."],
     ["Which soil absorbs water fastest?", "How does compaction change infiltration?"]),
    ("Lab 03 Ecological Footprint",
     "Convert a week of personal consumption into an ecological footprint in global hectares.",
     ["Seven-day consumption log", "Footprint worksheet", "Calculator or spreadsheet"],
     ["Total each category of the log.", "Multiply by the conversion factors on the worksheet.",
      "Sum the categories and compare with the national average."],
     ["Which category dominates your footprint?", "Which change would reduce it the most?"]),
]


SYLLABUS = [
    ("Sample Syllabus - 15 Week Semester", 15),
    ("Sample Syllabus - 10 Week Quarter", 10),
]


def syllabus_doc(title, weeks):
    per = {15: ["Ch. 1", "Ch. 1", "Ch. 2", "Ch. 2", "Ch. 3", "Ch. 3", "Midterm", "Ch. 4", "Ch. 4",
                "Applied topics", "Applied topics", "Applied topics", "Applied topics", "Projects",
                "Final review"],
           10: ["Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4", "Midterm", "Applied topics", "Applied topics",
                "Applied topics", "Projects", "Final review"]}[weeks]
    blocks = [
        ("h", "Course Description"),
        ("p", "An introduction to the science of the natural environment and of human effects on it: "
              "systems, ecosystems, biodiversity, population, resources and pollution."),
        ("h", "Textbook"),
        ("p", f"{AUTHORS}, {BOOK}. {PUBLISHER}, 2019. ISBN {ISBN}."),
        ("h", "Grading"),
        ("li", "Laboratory reports 25%"), ("li", "Midterm examination 20%"),
        ("li", "Final examination 30%"), ("li", "Project 15%"), ("li", "Participation 10%"),
        ("h", "Schedule"),
    ]
    blocks += [("q", f"Week {w:2d}: {topic}") for w, topic in enumerate(per, start=1)]
    return Doc(title, "[Course number] Introduction to Environmental Science", blocks)


def course_calendar_html():
    rows = []
    topics = ["Systems and sustainability", "Ecosystems and energy flow", "Biodiversity and conservation",
              "Human population dynamics", "Midterm examination", "Water resources",
              "Air quality and climate", "Energy resources", "Waste and materials", "Projects and review"]
    for week, topic in enumerate(topics, start=1):
        lab = ["Lab 01", "Lab 02", "Lab 03", "-", "-", "Lab 01 (revisit)", "-", "-", "-", "-"][week - 1]
        rows.append(f"<tr><td>{week}</td><td>{html_escape(topic)}</td><td>{lab}</td></tr>")
    body = f"""
<h1>Course Calendar</h1>
<p class="sub">A ten-week plan for {html_escape(BOOK)}. Edit the dates for your own term.</p>
<table>
<tr><th>Week</th><th>Topic</th><th>Laboratory</th></tr>
{chr(10).join(rows)}
</table>
"""
    return html_page("Course Calendar", body)
