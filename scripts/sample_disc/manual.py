"""The Instructor's Manual: chapter notes, preface, planning guide, answers, errata and read-me."""

from .book import AUTHORS, BOOK, CHAPTERS
from .documents import Doc


CHAPTER_NOTES = [
    {
        "overview": "Chapter 1 introduces the systems view that runs through the whole book. Students "
                    "learn to describe the environment as interacting systems of matter and energy, to "
                    "recognise feedback loops, and to weigh human well-being against the limits of the "
                    "resources that support it.",
        "objectives": [
            "Define environmental science and explain why it is interdisciplinary.",
            "Distinguish open and closed systems, inputs, outputs and stocks.",
            "Explain positive and negative feedback with an everyday example of each.",
            "Describe the tragedy of the commons and two ways of avoiding it.",
            "Calculate a simple ecological footprint and interpret the result.",
        ],
        "outline": [
            "What environmental science is, and what it is not",
            "Systems: boundaries, stocks and flows",
            "Feedback loops and tipping points",
            "Natural capital and ecosystem services",
            "Sustainability and the ecological footprint",
        ],
        "discussion": [
            "Which resources on our own campus behave like a commons? Who manages them?",
            "Is a household a closed or an open system? Defend your answer with flows of matter and energy.",
            "Why do ecological footprints differ so much between countries of similar population?",
        ],
        "activity": "Footprint in a week: students keep a seven-day log of food, travel and electricity, "
                    "then use the worksheet in the Lab Exercises section to convert it to global hectares.",
    },
    {
        "overview": "Chapter 2 follows energy and matter through ecosystems. It covers producers, "
                    "consumers and decomposers, the ten-percent rule, primary productivity and the "
                    "carbon and nitrogen cycles.",
        "objectives": [
            "Trace the flow of energy from the sun through three trophic levels.",
            "Explain why energy pyramids are always upright and biomass pyramids not always.",
            "Distinguish gross and net primary productivity.",
            "Describe the main stores and fluxes of the carbon and nitrogen cycles.",
        ],
        "outline": [
            "Energy enters: photosynthesis and chemosynthesis",
            "Food chains, food webs and trophic levels",
            "The ten-percent rule and ecological pyramids",
            "Productivity across biomes",
            "Biogeochemical cycles: carbon, nitrogen, phosphorus, water",
        ],
        "discussion": [
            "Why are large predators rare? Use the ten-percent rule in your answer.",
            "How does burning fossil fuel short-circuit the carbon cycle?",
            "Which human activities have changed the nitrogen cycle the most?",
        ],
        "activity": "Build a food web of a local pond from the species cards in the Image Library, then "
                    "remove one species and predict the consequences.",
    },
    {
        "overview": "Chapter 3 explains what biodiversity is at the genetic, species and ecosystem "
                    "levels, why it is being lost, and what conservation biology can do about it.",
        "objectives": [
            "Describe the three levels of biodiversity.",
            "Explain how natural selection produces adaptation and new species.",
            "List the main causes of biodiversity loss in order of their impact.",
            "Apply the theory of island biogeography to habitat fragments and reserves.",
        ],
        "outline": [
            "Part A: species, habitats and the levels of biodiversity",
            "Evolution by natural selection; speciation",
            "Part B: extinction, past and present",
            "Habitat loss, invasive species, pollution, overharvesting, climate change",
            "Conservation strategies: reserves, corridors, legal protection",
        ],
        "discussion": [
            "Should conservation money go to charismatic species or to whole habitats?",
            "How would you design a reserve network for a species that migrates?",
            "What evidence would convince you that a species is extinct?",
        ],
        "activity": "Species-area survey: students count plant species in nested quadrats on the "
                    "campus lawn and plot the species-area curve (see Data Sets).",
    },
    {
        "overview": "Chapter 4 applies population ecology to people: growth rates, age structure, the "
                    "demographic transition and the relationship between population, affluence and "
                    "technology.",
        "objectives": [
            "Calculate growth rate and doubling time from birth, death and migration rates.",
            "Read an age-structure diagram and predict future growth.",
            "Describe the four stages of the demographic transition.",
            "Use the IPAT equation to compare environmental impacts.",
        ],
        "outline": [
            "Counting people: censuses and projections",
            "Growth rate, doubling time and the rule of 70",
            "Age structure and population momentum",
            "The demographic transition",
            "Population, affluence and technology (IPAT)",
        ],
        "discussion": [
            "Why does a population keep growing for decades after fertility falls to replacement level?",
            "Which term of IPAT can policy change most quickly?",
            "How do education and income for women relate to fertility rates?",
        ],
        "activity": "Using the Alder Valley population data set, students compute yearly growth rates "
                    "and identify the stage of the demographic transition the valley is in.",
    },
]


def manual_chapter_doc(n):
    notes = CHAPTER_NOTES[n - 1]
    blocks = [("h", "Chapter Overview"), ("p", notes["overview"]), ("h", "Learning Objectives")]
    blocks += [("li", o) for o in notes["objectives"]]
    blocks.append(("h", "Lecture Outline"))
    blocks += [("li", o) for o in notes["outline"]]
    blocks.append(("h", "Discussion Questions"))
    blocks += [("li", q) for q in notes["discussion"]]
    blocks += [("h", "Classroom Activity"), ("p", notes["activity"]),
               ("h", "Resources on This Disc"),
               ("p", f"Lecture Slides: Chapter {n:02d}. Test Bank: Chapter {n:02d}. "
                     "Image Library: figures of this chapter.")]
    return Doc(f"Chapter {n}: {CHAPTERS[n - 1]}", f"Instructor's Manual - {BOOK}", blocks)


def manual_preface_doc():
    blocks = [
        ("h", "About This Manual"),
        ("p", f"This manual accompanies {BOOK} by {AUTHORS}. For every chapter it gives an overview, "
              "learning objectives, a lecture outline that follows the slides on this disc, discussion "
              "questions and a classroom activity."),
        ("h", "How the Manual Is Organised"),
        ("li", "Chapter files are Word documents; they can be edited to suit your course."),
        ("li", "The Course Planning Guide suggests schedules for semester and quarter courses."),
        ("li", "Answers to the end-of-chapter review questions are in a separate file."),
        ("h", "Using the Other Sections of the Disc"),
        ("p", "Lecture Slides, Test Bank, Image Library, Lab Exercises, Syllabus and Data Sets each have "
              "their own button on the left of the disc's main window. Select a file and click Open to "
              "view it, or click Save to copy it to your computer."),
        ("h", "Acknowledgements"),
        ("p", "We thank the instructors who reviewed the fourth edition and sent us their classroom "
              "activities, several of which appear in this manual."),
    ]
    return Doc("Preface and How to Use This Manual", f"Instructor's Manual - {BOOK}", blocks)


def planning_guide_doc():
    blocks = [
        ("h", "Semester Course (15 weeks)"),
        ("li", "Weeks 1-2: Chapter 1, Environmental Systems and Sustainability"),
        ("li", "Weeks 3-4: Chapter 2, Ecosystems and Energy Flow"),
        ("li", "Weeks 5-6: Chapter 3, Biodiversity and Conservation"),
        ("li", "Week 7: review and midterm examination"),
        ("li", "Weeks 8-9: Chapter 4, Human Population Dynamics"),
        ("li", "Weeks 10-14: applied chapters chosen by the instructor"),
        ("li", "Week 15: student project presentations and final review"),
        ("h", "Quarter Course (10 weeks)"),
        ("li", "Weeks 1-4: Chapters 1 to 4, one chapter a week"),
        ("li", "Week 5: midterm examination"),
        ("li", "Weeks 6-10: applied chapters, project and final examination"),
        ("h", "Laboratory Sequence"),
        ("p", "The five laboratory exercises on this disc need no equipment beyond a basic teaching "
              "laboratory and can be run in any order after Chapter 1."),
    ]
    return Doc("Course Planning Guide", f"Instructor's Manual - {BOOK}", blocks)


def review_answers_doc():
    blocks = []
    answers = [
        ["A system is a set of interacting parts that exchange matter and energy; its boundary is "
         "chosen by the observer.",
         "Negative feedback counteracts a change (a thermostat); positive feedback amplifies it "
         "(melting sea ice exposes dark water that absorbs more heat).",
         "Ecosystem services include pollination, water purification, flood control and climate regulation."],
        ["Roughly ten percent of the energy at one trophic level is available to the next.",
         "Net primary productivity is gross primary productivity minus the producers' own respiration.",
         "Nitrogen-fixing bacteria convert atmospheric nitrogen into ammonia that plants can use."],
        ["Genetic, species and ecosystem diversity.",
         "Habitat loss is the leading cause of biodiversity loss worldwide.",
         "Large reserves close to other habitat hold more species and lose fewer of them."],
        ["Doubling time is about 70 divided by the growth rate in percent: 35 years at 2 percent.",
         "A wide-based age structure shows a young, rapidly growing population.",
         "IPAT: impact equals population times affluence times technology."],
    ]
    for i, items in enumerate(answers, start=1):
        blocks.append(("h", f"Chapter {i}: {CHAPTERS[i - 1]}"))
        blocks += [("q", f"{k}. {a}") for k, a in enumerate(items, start=1)]
    return Doc("Answers to Review Questions", f"Instructor's Manual - {BOOK}", blocks)


ERRATA = """Errata - Instructor's Manual, 4th Edition
==========================================

Corrections known at the time this disc was mastered (July 2019).

Chapter 2, Lecture Outline: the ten-percent rule is an average; transfer
efficiencies between trophic levels range from about 5 to 20 percent.

Chapter 4, Classroom Activity: the Alder Valley data set covers 1950-2020,
not 1950-2010 as printed in the first printing of the manual.

Please report further errors to the Quorvane instructor support team at
techsupport@quorvane.com. Updated files are posted on the companion web site.
"""


MANUAL_README = f"""INSTRUCTOR'S MANUAL
{BOOK}

Files in this section
---------------------
00 Preface and How to Use This Manual.pdf   read this first
Chapter NN - <title>.doc / .rtf              one file per chapter
Course Planning Guide.pdf                    sample schedules
Answers to Review Questions.pdf              end-of-chapter answers
Errata.txt                                   known corrections

The chapter files can be opened with any word processor. Use the Save button
to copy them to your computer before editing them.
"""
